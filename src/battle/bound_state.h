// bound_state.h -- the names the battle's code has always used for its
// state (g_scenario, g_map_grid ...), each a stateless stand-in for a field
// of the bound battle (battle_object.h). They hold nothing themselves: every
// use reads or writes the field of the battle being computed.
#pragma once

// A pointer field: `g_scenario->x`, `if (g_map_grid)`, `g_shell_hole = p`.
template <class P, P& (*Field)()>
struct BoundPointer {
    operator P() const { return Field(); }
    P operator->() const { return Field(); }
    auto& operator*() const { return *Field(); }
    const BoundPointer& operator=(P p) const {
        Field() = p;
        return *this;
    }
};

// A record field: `g_timer_table->tick(ms)`, `const timer_table& t = g_timer_table`.
template <class T, T& (*Field)()>
struct BoundRecord {
    operator T&() const { return Field(); }
    T* operator->() const { return &Field(); }
};

// An array field: `g_side_units[side]`, and a range over it.
template <class T, int N, T (&(*Field)())[N]>
struct BoundArray {
    T& operator[](int i) const { return Field()[i]; }
    T* begin() const { return Field(); }
    T* end() const { return Field() + N; }
};

// A number or flag field.
template <class T, T& (*Field)()>
struct BoundValue {
    operator T() const { return Field(); }
    const BoundValue& operator=(T v) const {
        Field() = v;
        return *this;
    }
    T& operator+=(T v) const { return Field() += v; }
    T& operator-=(T v) const { return Field() -= v; }
    T& operator++() const { return ++Field(); }
    T& operator--() const { return --Field(); }
    T operator++(int) const { return Field()++; }
    T operator--(int) const { return Field()--; }
};
