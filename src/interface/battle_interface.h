// battle_interface.h -- the battle interface's long-lived objects and its
// links to the layers below.
//
// Start-up makes the unit markers, the order arrows, the path pool, the
// order builder and the crater painter, and hands the battle, the models
// and the input devices what they may ask of the interface: the camera's
// place at a load, the close follow of a unit, what a battle's unload must
// clear. Shutdown takes it all down.
#pragma once

// Makes the objects (once) and registers the links.
void StartBattleInterface();
// Withdraws the links and deletes the objects.
void StopBattleInterface();
// Between the two: the input controller picks only then.
bool BattleInterfaceUp();

// The battle screen is set up and its chat line is open.
bool BattleChatOpen();
