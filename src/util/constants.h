// constants.h -- the asset folders, database file names and fixed texts that
// every part of the program shares.
#pragma once

// Texture search folders. The normal set serves detail level 1, the
// low-resolution set level 0; both in the same order.
inline constexpr int TextureFolderCount = 9;
inline constexpr const char* TextureFolders[TextureFolderCount] = {
    "menus\\",
    "menus\\Fonts\\",
    "textures\\",
    "textures\\effects\\",
    "textures\\buildings\\",
    "textures\\Interface\\",
    "textures\\Models\\",
    "textures\\Sky\\",
    "textures\\Trees\\",
};
inline constexpr const char* TextureFoldersLowRes[TextureFolderCount] = {
    "menus\\",
    "menus\\Fonts\\",
    "textureslr\\",
    "textureslr\\effects\\",
    "textureslr\\buildings\\",
    "textureslr\\Interface\\",
    "textureslr\\Models\\",
    "textureslr\\Sky\\",
    "textureslr\\Trees\\",
};

inline constexpr const char* DataBaseFolder = "Data\\Base\\";

// The database files of DataBaseFolder. The order is also the order of the
// data-file checksums that networked players exchange: never reorder it.
inline constexpr int DataFileCount = 13;
inline constexpr const char* DataFileNames[DataFileCount] = {
    "3D_Elements.txt",
    "animdatabase.azz",
    "GE_Groups.txt",
    "GE_Units.txt",
    "GE_Vehicle.txt",
    "GE_Weapons.txt",
    "Mini_data.txt",
    "US_Groups.txt",
    "US_Units.txt",
    "US_Vehicle.txt",
    "US_Weapons.txt",
    "GENames.txt",
    "USNames.txt",
};

inline constexpr const char* UninitializedText = "UNINITIALIZED STRING";
inline constexpr const char* DefaultPlayerName = "Player";
inline constexpr const char* EmptyAddress = "0.0.0.0";
inline constexpr const char* OptionsFileName = "options.sav";
