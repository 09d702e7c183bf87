// battle_interface.h -- the battle interface's long-lived objects and its
// links to the layers below.
//
// Start-up makes the unit markers, the order arrows, the path pool, the
// order builder and the crater painter, and hands the battle, the models
// and the input controller what they may ask of the interface: the camera's
// place at a load, the close follow of a unit, what a battle's unload must
// clear, and the camera's ray through a pixel. Shutdown takes it all down.
#pragma once

// Makes the objects (once) and registers the links.
void StartBattleInterface();
// Withdraws the links and deletes the objects.
void StopBattleInterface();

// The battle screen is set up and its chat line is open.
bool BattleChatOpen();
