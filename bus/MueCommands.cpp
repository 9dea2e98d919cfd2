// The eight MUE commands. Each step runs only while the earlier ones returned
// 0; the first non-zero status is the command's result.
#include "MueCommands.h"

#include "MueAccess.h"

namespace {

// The frame of a command that is its letter and, when withField, a 16-bit field.
int SendLetter(unsigned char* bus, unsigned char letter, unsigned short size_tx, bool withField, unsigned short field)
{
    // The frame is opened for size_tx bytes, which must match what follows: 1 for the letter alone
    // (get device configuration), 3 for the letter plus its 16-bit field. Each later step runs
    // only while st is still 0, so the trigger is never reached after a failed step and that
    // step's status is returned.
    int st = mue_acc_tx_start(bus, size_tx);
    if (!st) st = mue_acc_tx_value8(bus, letter);
    if (!st && withField) st = mue_acc_tx_value16(bus, field);
    if (!st) st = mue_acc_tx_trigger(bus);
    return st;
}

// A command whose frame is its letter and one 16-bit field, with no reply.
int PutWord(unsigned char* bus, unsigned char letter, unsigned short size_tx, unsigned short word)
{
    int st = SendLetter(bus, letter, size_tx, true, word);
    // The write commands pass a reply length of 0, the value of every *_size_rx_put_* constant
    // used with PutWord. The wait and the close still run before the status is returned.
    if (!st) st = mue_acc_rx_wait(bus, 0);
    if (!st) st = mue_acc_rx_close(bus);
    return st;
}

// A reply that is one 16-bit word.
int TakeWord(unsigned char* bus, unsigned short* word)
{
    // The close runs only when the word was read; a failed read returns its own status.
    int st = mue_acc_rx_value16(bus, word);
    if (!st) st = mue_acc_rx_close(bus);
    return st;
}

// Sizes are in bytes and travel as 16-bit words, so 0 to 32 in steps of 2 pass. For example, 31
// and 34 are refused.
bool SizeFits(unsigned char size)
{
    return size <= mue_pd_full_port_size_max && size % 2 == 0;
}

// With the check flag exactly 1, a status without sink bits means "no data".
bool NoData(unsigned char check, unsigned char status)
{
    // A check of 0 or 2 never means no data. With check 1, a status of 0x80 or 0x40 has data,
    // while 0x00 or 0x3F has none.
    return check == 1 && (status & mue_pd_full_port_status_sink_mask) == 0;
}

}  // namespace

int mue_pd_full_put_port_config(unsigned char* bus, unsigned short config)
{
    return PutWord(bus, mue_pd_command_put_port_config, mue_pd_full_size_tx_put_port_config, config);
}

int mue_pd_full_get_port_config(unsigned char* bus, unsigned short port, unsigned short* config)
{
    // The two halves a polling caller uses separately, joined here with the wait for the 2-byte
    // reply between them.
    int st = mue_pd_full_send_get_port_config(bus, port);
    if (!st) st = mue_acc_rx_wait(bus, mue_pd_full_size_rx_get_port_config);
    if (!st) st = mue_pd_full_take_port_config(bus, config);
    return st;
}

int mue_pd_full_send_get_port_config(unsigned char* bus, unsigned short port)
{
    return SendLetter(bus, mue_pd_command_get_port_config, mue_pd_full_size_tx_get_port_config, true, port);
}

int mue_pd_full_take_port_config(unsigned char* bus, unsigned short* config)
{
    return TakeWord(bus, config);
}

int mue_pd_full_put_port_data(unsigned char* bus, unsigned short port, unsigned char size, const unsigned short* data)
{
    // A refused size returns before the frame is started, so nothing reaches the device.
    if (!SizeFits(size))
        return mue_status_frame;
    // The 35 bytes are 1 for the letter, 2 for the port and 32 for data. The fill pads the data to
    // 32, so the frame length never depends on size: size 8 gives 8 data bytes and 24 fill bytes.
    int st = mue_acc_tx_start(bus, mue_pd_full_size_tx_put_port_data);
    if (!st) st = mue_acc_tx_value8(bus, mue_pd_command_put_port_data);
    if (!st) st = mue_acc_tx_value16(bus, port);
    if (!st) st = mue_acc_tx_array(bus, size, data);
    if (!st) st = mue_acc_tx_fill(bus, static_cast<unsigned short>(mue_pd_full_port_size_max - size));
    if (!st) st = mue_acc_tx_trigger(bus);
    if (!st) st = mue_acc_rx_wait(bus, mue_pd_full_size_rx_put_port_data);
    if (!st) st = mue_acc_rx_close(bus);
    return st;
}

int mue_pd_full_get_port_data(unsigned char* bus, unsigned short port, unsigned char check, unsigned char size,
                              unsigned char* status, unsigned short* data, unsigned short* freshness)
{
    if (!SizeFits(size))
        return mue_status_frame;
    int st = mue_pd_full_send_get_port_data(bus, port);
    if (!st) st = mue_acc_rx_wait(bus, mue_pd_full_size_rx_get_port_data);
    if (!st) st = mue_pd_full_take_port_data(bus, check, size, status, data, freshness);
    return st;
}

int mue_pd_full_send_get_port_data(unsigned char* bus, unsigned short port)
{
    return SendLetter(bus, mue_pd_command_get_port_data, mue_pd_full_size_tx_get_port_data, true, port);
}

int mue_pd_full_take_port_data(unsigned char* bus, unsigned char check, unsigned char size, unsigned char* status,
                               unsigned short* data, unsigned short* freshness)
{
    if (!SizeFits(size))
        return mue_status_frame;
    // The status byte is read first because it decides whether anything more is read.
    int st = mue_acc_rx_value8(bus, status);
    // On a failed status read, or on no data, the function returns without reading the data and
    // without closing the reply.
    if (st || NoData(check, *status))
        return st;
    st = mue_acc_rx_array(bus, size, data);
    // The 35-byte reply is status 1, data 32 and freshness 2. The fill of 32 minus size skips the
    // unused data bytes to reach the freshness word. With freshness null, neither the fill nor the
    // freshness is taken, but the close below still runs.
    if (!st && freshness) {
        st = mue_acc_rx_fill(bus, static_cast<unsigned short>(mue_pd_full_port_size_max - size));
        if (!st) st = mue_acc_rx_value16(bus, freshness);
    }
    if (!st) st = mue_acc_rx_close(bus);
    return st;
}

int mue_sv_put_device_config(unsigned char* bus, unsigned short config)
{
    return PutWord(bus, mue_sv_command_put_device_config, mue_sv_size_tx_put_device_config, config);
}

int mue_sv_get_device_config(unsigned char* bus, unsigned short* config)
{
    int st = mue_sv_send_get_device_config(bus);
    if (!st) st = mue_acc_rx_wait(bus, mue_sv_size_rx_get_device_config);
    if (!st) st = mue_sv_take_device_config(bus, config);
    return st;
}

int mue_sv_send_get_device_config(unsigned char* bus)
{
    return SendLetter(bus, mue_sv_command_get_device_config, mue_sv_size_tx_get_device_config, false, 0);
}

int mue_sv_take_device_config(unsigned char* bus, unsigned short* config)
{
    return TakeWord(bus, config);
}

int mue_sv_put_ba_config(unsigned char* bus, unsigned short config)
{
    return PutWord(bus, mue_sv_command_put_ba_config, mue_sv_size_tx_put_ba_config, config);
}

int mue_sv_get_device_status(unsigned char* bus, unsigned short argument, unsigned char check, unsigned char* status,
                             unsigned short* device_status, unsigned short* freshness)
{
    // The 5-byte reply is status 1, device status 2 and freshness 2. The fields follow each other
    // directly, so no fill is needed.
    int st = SendLetter(bus, mue_sv_command_get_device_status, mue_sv_size_tx_get_device_status, true, argument);
    if (!st) st = mue_acc_rx_wait(bus, mue_sv_size_rx_get_device_status);
    if (!st) st = mue_acc_rx_value8(bus, status);
    // As for port data, no data returns before the device status is read and without closing the
    // reply.
    if (st || NoData(check, *status))
        return st;
    st = mue_acc_rx_value16(bus, device_status);
    // A null freshness skips only the last word; the close still runs.
    if (!st && freshness) st = mue_acc_rx_value16(bus, freshness);
    if (!st) st = mue_acc_rx_close(bus);
    return st;
}
