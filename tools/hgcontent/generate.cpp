// generate.cpp -- the whole data set, folder by folder.
#include "hgcontent/generate.h"

#include <cstdio>

#include "hgcontent/after_battle_pictures.h"
#include "hgcontent/battle_pictures.h"
#include "hgcontent/box_pictures.h"
#include "hgcontent/clip_list.h"
#include "hgcontent/editor_pictures.h"
#include "hgcontent/effect_images.h"
#include "hgcontent/fonts.h"
#include "hgcontent/front_end_pictures.h"
#include "hgcontent/game_data.h"
#include "hgcontent/interface_textures.h"
#include "hgcontent/pictures.h"
#include "hgcontent/models_gen.h"
#include "hgcontent/scenarios.h"
#include "hgcontent/sounds.h"
#include "hgcontent/terrain_elements.h"
#include "hgcontent/videos.h"
#include "hgcontent/world_gen.h"
#include "platform/paths.h"

namespace content {

namespace {

// The folders the game reads from and writes into.
const char* const kFolders[] = {
    "Data/Base", "Data/Music", "Data/Effects", "menus/Fonts", "textures/effects",
    "textures/buildings", "textures/Interface", "textures/Models", "textures/Sky", "textures/Trees",
    "textureslr/effects", "textureslr/buildings", "textureslr/Interface", "textureslr/Models",
    "textureslr/Sky", "textureslr/Trees", "models", "Videos", "game/battles", "game/operations", "game/operations/Cobra",
    "game/campaigns/Normandy",
    "game/campaigns", "game/Basic", "game/save/custombattles", "game/save/operations", "game/save/campaigns",
};

}  // namespace

// Works in three stages, folders, then content, then the marker file, and returns false at the
// first stage that fails. Nothing is rolled back, so a failed run leaves behind the folders and
// files it had already made.
bool Generate(const std::string& out, bool cover_maps, bool media) {
    if (!platform::MakeFolders(out)) {
        std::fprintf(stderr, "hgcontent: cannot create %s\n", out.c_str());
        return false;
    }
    // The list names nested paths such as "Data/Base" without an entry for "Data", so this relies
    // on MakeFolders creating missing parents too.
    for (const char* f : kFolders) {
        if (!platform::MakeFolders(out + "/" + f)) {
            std::fprintf(stderr, "hgcontent: cannot create %s/%s\n", out.c_str(), f);
            return false;
        }
    }
    // The && chain runs the writers strictly left to right and stops at the first false, so one
    // failure means no later writer is called. With media false, !media is already true and the
    // last three are skipped without counting as a failure; cover_maps affects WriteWorlds alone.
    bool ok = terrain::WriteElements(out) && clips::WriteAnimationTable(out) && gamedata::WriteDatabases(out) &&
              scenarios::WriteScenarios(out) && pictures::WritePictures(out) && fonts::WriteFonts(out) &&
              worldgen::WriteWorlds(out, cover_maps) && models_gen::WriteModels(out) &&
              pictures::WriteBoxPictures(out) && pictures::WriteEditorPictures(out) && front_end::WriteFrontEndPictures(out) &&
              pictures::WriteBattleScreenPictures(out) &&
              after_battle::WriteAfterBattlePictures(out) && interface_textures::WriteInterfaceTextures(out) &&
              (!media || (effect_images::WriteEffectImages(out) && sounds::WriteSounds(out) && videos::WriteVideos(out)));
    if (!ok) {
        std::fprintf(stderr, "hgcontent: the data set is incomplete\n");
        return false;
    }
    // Comes last, so a run in which a folder or writer fails returns before reaching it. Keep any
    // new writer above this point.
    std::string marker = out + "/.complete";
    FILE* m = std::fopen(marker.c_str(), "wb");
    // Failing to open the marker also fails the run, here without a message, although the content
    // is already written.
    if (!m) return false;
    std::fputs("hedgerow data\n", m);
    std::fclose(m);
    return true;
}

}  // namespace content
