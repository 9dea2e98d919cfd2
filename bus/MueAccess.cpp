// Access layer over the single frame buffer. Every put and take checks that
// it stays inside the buffer; one that would not fit moves nothing and
// returns mue_status_frame.
#include "MueAccess.h"

#include "MueChannel.h"

#include <cstring>

// The one frame buffer for both directions: a command is built in it, and the reply is received
// into it and read back from its start.
unsigned char mue_cch_data_buf[mue_acc_frame_size];
// Counts bytes put, taken or skipped since the last reset; mue_acc_tx_trigger sends this many
// bytes.
unsigned short mue_cch_data_cnt = 0;
unsigned char* mue_cch_data_ptr = mue_cch_data_buf;

namespace {

// Called by init, close, tx_start, rx_wait and rx_set, so each new frame or reply starts at byte 0
// with a zero count.
void ResetFrame()
{
    mue_cch_data_cnt = 0;
    mue_cch_data_ptr = mue_cch_data_buf;
}

bool Fits(unsigned long count)
{
    // Checks the cursor's offset plus the request against the 35-byte frame. For example, with the
    // cursor at 34, a 16-bit value needs 34 + 2 = 36 bytes, which is more than 35, so nothing is
    // put.
    return static_cast<unsigned long>(mue_cch_data_ptr - mue_cch_data_buf) + count <= mue_acc_frame_size;
}

void Put(unsigned char value)
{
    *mue_cch_data_ptr++ = value;
    ++mue_cch_data_cnt;
}

unsigned char Take()
{
    ++mue_cch_data_cnt;
    return *mue_cch_data_ptr++;
}

// Bytes that a length in bytes covers as whole 16-bit words (offsets 0, 2, 4 ... below it).
unsigned long WordBytes(unsigned short length)
{
    // An odd length rounds up to a whole word. For example, a length of 5 gives 6 bytes, and the
    // loops below run at offsets 0, 2 and 4.
    return 2ul * ((length + 1ul) / 2);
}

}  // namespace

int mue_acc_init(unsigned char* p_bus_ctrl)
{
    ResetFrame();
    return mue_cch_init(*p_bus_ctrl);
}

int mue_acc_close(unsigned char* p_bus_ctrl)
{
    ResetFrame();
    return mue_cch_close(*p_bus_ctrl);
}

int mue_acc_clean_up(unsigned char* p_bus_ctrl)
{
    return mue_cch_clean_up(*p_bus_ctrl);
}

int mue_acc_tx_start(unsigned char*, unsigned short)
{
    ResetFrame();
    return mue_status_ok;
}

int mue_acc_tx_value8(unsigned char*, unsigned char value)
{
    if (!Fits(1))
        return mue_status_frame;
    Put(value);
    return mue_status_ok;
}

int mue_acc_tx_value16(unsigned char*, unsigned short value)
{
    if (!Fits(2))
        return mue_status_frame;
    Put(static_cast<unsigned char>(value >> 8));
    Put(static_cast<unsigned char>(value & 0xFF));
    return mue_status_ok;
}

int mue_acc_tx_array(unsigned char*, unsigned short length, const unsigned short* words)
{
    if (!Fits(WordBytes(length)))
        return mue_status_frame;
    // Each pass writes a whole word, so an odd length also writes the high and low bytes of its
    // last word, which WordBytes already counted.
    for (unsigned short offset = 0; offset < length; offset += 2) {
        const unsigned short word = words[offset / 2];
        Put(static_cast<unsigned char>(word >> 8));
        Put(static_cast<unsigned char>(word & 0xFF));
    }
    return mue_status_ok;
}

int mue_acc_tx_fill(unsigned char*, unsigned short count)
{
    if (!Fits(count))
        return mue_status_frame;
    for (unsigned short i = 0; i < count; ++i)
        Put(0);
    return mue_status_ok;
}

int mue_acc_tx_trigger(unsigned char* p_bus_ctrl)
{
    // The count never exceeds 35 here, because every put is bounded by Fits, so it fits in the
    // channel's one-byte count.
    return mue_cch_transmit(*p_bus_ctrl, static_cast<unsigned char>(mue_cch_data_cnt & 0xFF), mue_cch_data_buf);
}

int mue_acc_rx_wait(unsigned char* p_bus_ctrl, unsigned short count)
{
    ResetFrame();
    // Only the low byte of count is used. For example, a count of 0x0105 asks for 5 bytes.
    const unsigned char bytes = static_cast<unsigned char>(count & 0xFF);
    if (bytes > mue_acc_frame_size)
        return mue_status_frame;
    return mue_cch_receive(*p_bus_ctrl, bytes, mue_cch_data_buf);
}

int mue_acc_rx_value8(unsigned char*, unsigned char* value)
{
    if (!Fits(1))
        return mue_status_frame;
    *value = Take();
    return mue_status_ok;
}

int mue_acc_rx_value16(unsigned char*, unsigned short* value)
{
    if (!Fits(2))
        return mue_status_frame;
    const unsigned char high = Take();
    const unsigned char low = Take();
    *value = static_cast<unsigned short>(high << 8 | low);
    return mue_status_ok;
}

int mue_acc_rx_array(unsigned char*, unsigned short length, unsigned short* words)
{
    if (!Fits(WordBytes(length)))
        return mue_status_frame;
    for (unsigned short offset = 0; offset < length; offset += 2) {
        const unsigned char high = Take();
        const unsigned char low = Take();
        words[offset / 2] = static_cast<unsigned short>(high << 8 | low);
    }
    return mue_status_ok;
}

int mue_acc_rx_fill(unsigned char*, unsigned short count)
{
    if (!Fits(count))
        return mue_status_frame;
    // Skips reply bytes without reading them; they still count in mue_cch_data_cnt.
    mue_cch_data_ptr += count;
    mue_cch_data_cnt = static_cast<unsigned short>(mue_cch_data_cnt + count);
    return mue_status_ok;
}

int mue_acc_rx_ignore(unsigned char*, unsigned short)
{
    // Does nothing and reports success.
    return mue_status_ok;
}

int mue_acc_rx_close(unsigned char*)
{
    return mue_status_ok;
}

int mue_acc_rx_set(unsigned char*, const unsigned char* bytes, unsigned short count)
{
    // The cursor and count are reset even when the copy is refused. After a successful copy the
    // count stays 0 until fields are taken.
    ResetFrame();
    if (count > mue_acc_frame_size)
        return mue_status_frame;
    std::memcpy(mue_cch_data_buf, bytes, count);
    return mue_status_ok;
}
