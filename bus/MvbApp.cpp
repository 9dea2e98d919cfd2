// Application layer of the bus driver.
#include "MvbApp.h"

#include "MueAccess.h"
#include "MueCommands.h"
#include "PortTable.h"

#include <cstdio>

// The commands receive p_bus_ctrl, which points at bus_id, so bus_id names the bus they act on.
// init_mvb_app sets both again before use.
unsigned char bus_id = 0;
unsigned char* p_bus_ctrl = &bus_id;
unsigned short usdc = 0;
unsigned short sv_device_config = 0;
unsigned short sv_device_config_put = 0;
unsigned short sv_device_config_get = 0;
unsigned short uspc = 0;
unsigned short pd_port_address = 0;
unsigned char pd_port_status = 0;
unsigned short pd_port_freshness = 0;
// Each port read and write sets these two together: the status is the command's result, and the
// error is 1 whenever that status was not 0.
int mvb_error = 0;
int mvb_status = 0;

namespace {

// This is mvb_check_answer 0x1F3F with its two bytes exchanged, and it is the answer that gets the
// hint about the byte-order definitions.
const unsigned short kSwappedAnswer = 0x3F1F;

void PrintCheckValues()
{
    std::printf("       - sv_device_config_put=0x%04X\n", sv_device_config_put);
    std::printf("       - sv_device_config_get=0x%04X\n", sv_device_config_get);
}

// Writes the check value, reads it back and judges the answer.
int CheckDevice(unsigned char* bus)
{
    // Both values start at the check value, so the error lines always print defined values, even
    // if the read-back stores nothing.
    sv_device_config_put = mvb_check_value;
    sv_device_config_get = mvb_check_value;
    int st = mue_sv_put_device_config(bus, sv_device_config_put);
    if (st) {
        std::printf("ERROR: 1 mue_sv_put_device_config()=%d\n", st);
        std::printf("       - sv_device_config_put=0x%04X\n", sv_device_config_put);
        return st;
    }
    st = mue_sv_get_device_config(bus, &sv_device_config_get);
    if (st) {
        mue_app_say_check_unanswered(st);
        return st;
    }
    return mue_app_judge_check();
}

}  // namespace

// The order is: access, clean-up bytes, device configuration 0, the check, then the reset of port
// addresses 0 to 4095. A failure skips every later step, and the output is flushed in either case.
int mue_app_init_device(unsigned char* bus)
{
    int st = mue_acc_init(bus);
    if (!st) st = mue_acc_clean_up(bus);
    if (!st) st = mue_sv_put_device_config(bus, 0);
    if (!st) st = CheckDevice(bus);
    if (!st) st = mue_app_reset_ports(bus, 0, mue_pd_full_port_number_max);
    std::fflush(stdout);
    return st;
}

void mue_app_say_check_unanswered(int status)
{
    std::printf("ERROR: 2 mue_sv_get_device_config()=%d\n", status);
    std::printf("       - sv_device_config_get=0x%04X\n", sv_device_config_get);
    std::fflush(stdout);
}

int mue_app_judge_check()
{
    // Any answer other than the expected one returns 2. The swapped answer only adds the hint
    // lines.
    if (sv_device_config_get == mvb_check_answer)
        return mue_status_ok;
    if (sv_device_config_get == kSwappedAnswer) {
        std::printf("ERROR: 3 check MUE endianness\n");
        PrintCheckValues();
        std::printf("       - please check pre-processor definitions 'TCN_LE' and 'MUE_ACC_HW_LE'\n");
    } else {
        std::printf("ERROR: 4 check MUE endianness\n");
        PrintCheckValues();
    }
    std::fflush(stdout);
    return mue_status_no_access;
}

int mue_app_reset_ports(unsigned char* bus, unsigned from, unsigned to)
{
    // Addresses stop at 4096 even when to is larger. Each configuration word is the address alone,
    // with no source bit and size code 0: address 5 gives 0x0005.
    for (unsigned address = from; address < to && address < mue_pd_full_port_number_max; ++address) {
        pd_port_address = static_cast<unsigned short>(address);
        uspc = pd_port_address;
        const int st = mue_pd_full_put_port_config(bus, uspc);
        if (st)
            return st;
    }
    return mue_status_ok;
}

int mue_app_init_port(unsigned char* bus, unsigned short config)
{
    // 16 zero words, the largest port size, so every port set up here starts with 32 cleared
    // bytes. The data address is the low 12 bits of config: 0xC12D gives 0x12D, which is 301.
    static const unsigned short zeros[mue_pd_full_port_size_max / 2] = {};
    int st = mue_pd_full_put_port_config(bus, config);
    if (!st) {
        pd_port_address = config & mue_pd_full_port_config_la_mask;
        st = mue_pd_full_put_port_data(bus, pd_port_address, mue_pd_full_port_size_max, zeros);
    }
    return st;
}

bool mvb_device_config_is_own(unsigned short config)
{
    // The bus-administrator bit 0x2000 is masked on both sides, so 0xF099 and 0xD099 both count as
    // the display's own, while 0xD09A does not.
    return (config & ~mue_sv_device_config_ba_en) == (mvb_own_device_config & ~mue_sv_device_config_ba_en);
}

int init_mvb_app()
{
    bus_id = 0;
    p_bus_ctrl = &bus_id;
    // The unproven flag is cleared for each run. The read-back flag is true only after the device
    // passed its set-up, and only then is the port list configured.
    mvb_configuration_unproven = false;
    mvb_read_back_configuration = mue_app_init_device(p_bus_ctrl) == mue_status_ok;
    if (mvb_read_back_configuration) {
        std::printf("MVB Initialized.....................\r\n");
        std::fflush(stdout);
        MVB_Init_list();
    }
    // The own configuration is sent even after a failed set-up. Its status alone decides the
    // result of 0 or 1, and the read-back runs only when the set-up passed.
    const int st = mue_app_put_own_config();
    if (!st && mvb_read_back_configuration)
        // The display's device configuration read back, once the device
        // has passed its check.
        mvb_prove_sent(mue_app_put_own_config,
                       [](unsigned short& read) { return mue_sv_get_device_config(p_bus_ctrl, &read); },
                       mvb_device_config_is_own);
    return st ? 1 : 0;
}

int mue_app_put_own_config()
{
    // Lines A and B and the LED bit are ORed in and the address field is replaced. Starting from 0
    // this gives 0xD099, and calling again gives the same word.
    usdc = static_cast<unsigned short>(usdc | mue_sv_device_config_line_a | mue_sv_device_config_line_b |
                                       mue_sv_device_config_led_dnr);
    usdc = static_cast<unsigned short>((usdc & ~mue_sv_device_config_da_mask) | mvb_device_address);
    sv_device_config = usdc;
    return mue_sv_put_device_config(p_bus_ctrl, sv_device_config);
}

int mue_app_stop()
{
    // Device configuration 0 is also the first command of the device set-up after the clean-up.
    return mue_sv_put_device_config(p_bus_ctrl, 0);
}

int stop_mvb_app()
{
    return mue_app_stop() ? 1 : 0;
}

int fc_from_portsize(int size)
{
    // The smallest class that holds the size wins: 12 gives 3 (16 bytes), 2 and anything below it
    // give 0, and 33 gives -1.
    static const struct { int upTo; int code; } kCodes[] = {{2, 0}, {4, 1}, {8, 2}, {16, 3}, {32, 4}};
    for (const auto& entry : kCodes)
        if (size <= entry.upTo)
            return entry.code;
    return -1;
}

void mvb_read_port(unsigned short port, unsigned short size, unsigned short* buffer)
{
    // Only the low byte of size reaches the command. Check flag 0 never means no data, so a good
    // reply is always read through to its freshness word.
    mvb_status = mue_pd_full_get_port_data(p_bus_ctrl, port, 0, static_cast<unsigned char>(size & 0xFF),
                                           &pd_port_status, buffer, &pd_port_freshness);
    // A size the command refused says nothing about the caller's buffer,
    // which may be shorter: it is left alone.
    if (mvb_status != mue_status_frame)
        for (unsigned short i = 0; i < size / 2; ++i)
            buffer[i] = NIBBLESET(buffer[i]);
    mvb_error = mvb_status ? 1 : 0;
}

int mvb_write_port(unsigned short port, unsigned short size, const unsigned short* buffer)
{
    mvb_status = mue_pd_full_put_port_data(p_bus_ctrl, port, static_cast<unsigned char>(size & 0xFF), buffer);
    mvb_error = mvb_status ? 1 : 0;
    return mvb_status;
}

unsigned short NIBBLESET(unsigned short value)
{
    // For example, 0x1234 gives 0x3412.
    return static_cast<unsigned short>(((value << 8) & 0xFFFF) | (value >> 8));
}

unsigned short PORT_DATA_ARRAY(unsigned short value)
{
    // The low four bits are dropped: 0x1234 gives 0x0123.
    return static_cast<unsigned short>((value & 0xFFF0) >> 4);
}
