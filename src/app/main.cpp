// main.cpp -- the program's entry point.
int HedgerowMain(int argc, char** argv);

int main(int argc, char** argv) { return HedgerowMain(argc, argv); }
