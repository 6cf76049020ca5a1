// The fur mode's strand layers: nine 512x512 byte layers filled from the random generator.
#include "render/render.h"
#include "scene/vector.h"
#include "scene/random.h"

void FillFurLayers(uint8_t* layers)
{
    // Every layer restarts the generator, so all nine walk the same states; hi = 5 - k lies below
    // lo for k > 5, and the generator's modular span then gives nearly uniform bytes (k = 9 to 6),
    // zeros (k = 5, 4) and the values 0 to 4 - k (k = 3 to 1).
    for (int k = FUR_LAYER_COUNT; k >= 1; --k) {
        uint8_t* layer = layers + size_t(FUR_LAYER_COUNT - k) * FUR_LAYER_BYTES;
        randomState = 0x83A4;
        for (int i = 0; i < FUR_LAYER_BYTES; ++i) layer[i] = uint8_t(NextRandom(0, int16_t(5 - k)));
    }
}
