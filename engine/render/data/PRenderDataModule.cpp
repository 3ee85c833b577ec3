/*
 * Connects the render data classes to the type registry and the start-up hooks.
 * registerRenderDataModule registers the static type records and hands over three functions
 * without calling them. One of these is setRenderInstanceSizes below, which records the object
 * size of each main class and then passes control on to the render interface layer.
 */
#include "engine/render/data/PRenderDataModule.h"

#include "engine/core/startup/PStartupHooks.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/interface/PRenderInterfaceModule.h"

namespace VRDX {

void registerRenderDataModule() {
    PDataBlock::staticType.registerType();
    PDataBlock::streamElementType.registerType();
    PDataBlock::dataElementType.registerType();
    PRenderStream::staticType.registerType();
    PRenderIndexSource::staticType.registerType();
    PRenderIndexSource::dataElementType.registerType();
    // This record names PRenderIndexSource::staticType as its base, which has been registered just
    // before.
    PDynamicIndexSource::staticType.registerType();
    PRenderDataSource::staticType.registerType();
    PRenderDataSource::packetsType.registerType();
    PRenderDataSource::packetSourceType.registerType();
    PSegmentSet::staticType.registerType();
    PTexture::staticType.registerType();
    PTexture::imageType.registerType();
    PTexture::mipmapType.registerType();
    PTexture::imageBlockType.registerType();
    PTexture::imageBlockDataType.registerType();
    PCubeMapTexture::staticType.registerType();
    PTextureImageBlockType::registerBuiltInTypes();
    setStartupHook(HOOK_TERMINATE_IMAGE_BLOCK_TYPES, PTexture::terminateImageBlockTypes);
    setStartupHook(HOOK_SET_RENDER_INSTANCE_SIZES, setRenderInstanceSizes);
    setStartupHook(HOOK_REGISTER_RENDER_DATA_TYPES, PRenderDataType::registerEngineTypes);
}

// Covers the eight staticType records of this layer. The records for nested elements, such as
// imageType or packetsType, are given no size here. A class added to the registration above with a
// staticType of its own needs a line here too.
PResult setRenderInstanceSizes() {
    PCubeMapTexture::staticType.setInstanceSize(sizeof(PCubeMapTexture));
    PTexture::staticType.setInstanceSize(sizeof(PTexture));
    PDataBlock::staticType.setInstanceSize(sizeof(PDataBlock));
    PDynamicIndexSource::staticType.setInstanceSize(sizeof(PDynamicIndexSource));
    PRenderDataSource::staticType.setInstanceSize(sizeof(PRenderDataSource));
    PRenderIndexSource::staticType.setInstanceSize(sizeof(PRenderIndexSource));
    PRenderStream::staticType.setInstanceSize(sizeof(PRenderStream));
    PSegmentSet::staticType.setInstanceSize(sizeof(PSegmentSet));
    // The result is that of the interface layer alone.
    return setRenderInterfaceInstanceSizes();
}

} // namespace VRDX
