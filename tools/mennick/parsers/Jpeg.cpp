// JPEG: a marker walk from SOI to EOI. Segments are skipped by their length,
// so an Exif thumbnail inside APP1 is part of its picture, not a file of its
// own; entropy-coded data after SOS runs to the next marker that is neither
// a stuffed zero nor a restart marker.
#include "ParserList.h"
#include "../Cursor.h"

namespace mennick {
namespace {

bool isFrameMarker(uint8_t m) {
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Moves the cursor past the entropy-coded data of one scan, onto the 0xFF of
// the marker that ends it.
bool skipEntropyData(Cursor& c) {
    for (;;) {
        if (!c.findByte(0xFF)) return false;
        const uint8_t* p = c.peek(2);
        if (!p) return false;
        uint8_t next = p[1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            c.skip(2);
        } else if (next == 0xFF) {
            c.skip(1);  // fill byte before a marker
        } else {
            return true;
        }
    }
}

}  // namespace

Found ParseJpeg(Source& source, uint64_t start, uint64_t maxLength) {
    Cursor c(source, start, maxLength);
    const uint8_t* head = c.peek(3);
    if (!head || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF) return {};
    c.skip(2);
    bool sawFrame = false, sawScan = false;
    for (;;) {
        uint8_t b = 0, marker = 0;
        if (!c.u8(b) || b != 0xFF) return {};
        do {
            if (!c.u8(marker)) return {};
        } while (marker == 0xFF);
        if (marker == 0xD9) return sawScan ? Found{c.pos(), "JPEG"} : Found{};
        if (marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD8)) return {};
        uint16_t length = 0;
        if (!c.be16(length) || length < 2) return {};
        if (isFrameMarker(marker)) {
            if (length < 8) return {};
            sawFrame = true;
        }
        if (!c.skip(length - 2u)) return {};
        if (marker == 0xDA) {
            if (!sawFrame || !skipEntropyData(c)) return {};
            sawScan = true;
        }
    }
}

}  // namespace mennick
