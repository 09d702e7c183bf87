// texture.h -- reference-counted textures and the texture dictionary.
//
// Texture::Read finds a texture by name in the dictionary or reads it from
// an image file found through the image search path (";"-separated folders,
// tried in order, each with every registered image extension unless the
// name carries one). A mask name
// names a second image whose red channel becomes the texture's alpha. Mip
// levels are made from the image itself while mipmapping is switched on.
#pragma once
#include <string>
#include <string_view>

#include "platform/kit/image.h"
#include "platform/kit/refcount.h"

namespace kit {

class Raster;

enum class TextureFilter : uint32_t {
    Nearest = 1,
    Linear = 2,
    MipNearest = 3,        // nearest texel of the nearest level
    MipLinear = 4,         // nearest texel, blended between levels
    LinearMipNearest = 5,  // blended texels of the nearest level
    LinearMipLinear = 6,
};
enum class TextureAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4 };

class Texture : public RefCounted {
public:
    // A texture over a raster it takes over; not in the dictionary until named.
    static Texture* Create(Raster* raster);
    // A texture from an image (and an optional mask image of the same size).
    static Texture* CreateFromImage(const Image& image, const Image* mask, bool mipmaps);
    // The dictionary's texture of that name with a reference added, or one
    // read from the image files; nullptr when no file is found or readable.
    static Texture* Read(std::string_view name, std::string_view mask_name = {});
    // The dictionary's texture of that name, without a reference.
    static Texture* Find(std::string_view name);

    const std::string& Name() const { return name_; }
    const std::string& MaskName() const { return mask_name_; }
    // Naming enters the texture in the dictionary (names are compared
    // without regard to case).
    void SetName(std::string_view name);
    void SetMaskName(std::string_view name) { mask_name_ = name; }

    Raster* GetRaster() const { return raster_; }
    TextureFilter Filter() const { return filter_; }
    void SetFilter(TextureFilter f) { filter_ = f; }
    TextureAddress AddressU() const { return address_u_; }
    TextureAddress AddressV() const { return address_v_; }
    void SetAddress(TextureAddress a) { address_u_ = address_v_ = a; }
    void SetAddressU(TextureAddress a) { address_u_ = a; }
    void SetAddressV(TextureAddress a) { address_v_ = a; }

    // Whether this texture's mip levels were to be made automatically when
    // it was read (the model files record it).
    bool AutoMipmaps() const { return auto_mipmaps_; }

    // Whether reads make mip levels, and whether they are made automatically
    // (kept for the model files, which record it).
    static void SetMipmapping(bool on);
    static bool Mipmapping();
    static void SetAutoMipmapping(bool on);
    static bool AutoMipmapping();

    // The image search path, ";"-separated ("textures\;textures\effects\").
    static void SetImagePath(std::string_view path);
    static const std::string& ImagePath();

private:
    Texture() = default;
    ~Texture() override;

    std::string name_;
    std::string mask_name_;
    Raster* raster_ = nullptr;
    TextureFilter filter_ = TextureFilter::Linear;
    TextureAddress address_u_ = TextureAddress::Wrap;
    TextureAddress address_v_ = TextureAddress::Wrap;
    bool in_dictionary_ = false;
    bool auto_mipmaps_ = true;
};

// Fills the lower mip levels of a raster from its top level (2 x 2 average).
void BuildMipLevels(Raster* raster);

}  // namespace kit
