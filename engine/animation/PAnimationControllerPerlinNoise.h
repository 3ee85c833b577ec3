#pragma once

#include <cstdint>

#include "engine/animation/PAnimationDataSource.h"

namespace VRDX {

class PTimeController;

/*
===============================================================================

    PAnimationControllerPerlinNoise

    Adds smooth noise over time to the rotations of its input and replaces
    every other slot by noise.

    Inputs: 0 "Anim Data Source" (slot array), 1 "Time controller" (time;
    lower-case c). The data source must share this node's set
    (PE_INSUFFICIENT_DATA without a set, PE_NOT_FOUND for another set).

    Scene files: "ANIMATIONCONTROLLERPERLINNOISE" (under
    "ANIMATIONDATASOURCE") with the required link attributes
    animDataSource and timeController, then the data source part. A clone
    relinks its time controller, and its data source when their sets
    agree.

===============================================================================
*/
class PAnimationControllerPerlinNoise : public PAnimationDataSource {
public:
    PAnimationControllerPerlinNoise(PDatabase* database, const char* id)
        : PAnimationDataSource(database, id) {}
    ~PAnimationControllerPerlinNoise() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    uint32_t getInputCount() const override { return 2; }
    PObject* getInput(uint32_t index) const override;
    PResult setInput(uint32_t index, PObject* object, PLinkHandler* handler) override;
    uint32_t getInputType(uint32_t index) const override;
    PResult getInputName(uint32_t index, char* buffer, uint32_t size) const override;

    // PE_INSUFFICIENT_DATA, PE_NOT_FOUND (checkSourceInput).
    PResult setDataSource(PAnimationDataSource* source, PLinkHandler* handler);
    PResult setTimeController(PTimeController* controller, PLinkHandler* handler);
    PAnimationDataSource* getDataSource() const { return dataSource; }
    PTimeController* getTimeController() const { return timeController; }

    // Evaluation: the time as prepared data.
    uint32_t getPreparedDataSize() const override { return 32; }
    void* prepare(PAnimationNetworkInstance* instance, uint32_t* size, void* state) override;
    PAnimationKernel getKernel() const override;

    // Four octaves of smoothed value noise at x; n is the integer hash in (-1, 1].
    static float noise(float x);
    static float smoothedNoise(int32_t i);
    static float n(int32_t k);

    static PElementType staticType; // "ANIMATIONCONTROLLERPERLINNOISE"
    static int32_t attributeDataSource;
    static int32_t attributeTimeController;

private:
    PAnimationDataSource* dataSource = nullptr;
    PTimeController* timeController = nullptr;
};

} // namespace VRDX
