// The display's port table and the 100 ms bus poll.
#include "PortTable.h"

#include "KeypadLine.h"
#include "MueAccess.h"
#include "MueCommands.h"
#include "MvbApp.h"

#include <cstring>
#include <functional>

// A polled port: its buffer and the buffer's size in bytes.
#define BUFFER(name) name, static_cast<unsigned short>(sizeof(name))

// Configuration order: 301 is the one source, every other port a sink.
const MvbPort mvb_config_ports[mvb_config_port_count] = {
    {1010, BUFFER(FLG1_1010)},
    {1000, BUFFER(FLG1_1000)},
    {1020, BUFFER(FLG1_1020)},
    {1030, BUFFER(FLG1_1030)},
    {1035, BUFFER(FLG1_1035)},
    {1040, BUFFER(FLG1_1040)},
    {1045, BUFFER(FLG1_1045)},
    {1046, BUFFER(FLG1_1046)},
    {1047, BUFFER(FLG1_1047)},
    {1050, BUFFER(FLG1_1050)},
    {1060, BUFFER(FLG1_1060)},
    {1070, BUFFER(FLG1_1070)},
    {1, nullptr, 16},  // configured only
    {4, nullptr, 32},  // configured only
    {5, nullptr, 8},  // configured only
    {7, nullptr, 32},  // configured only
    {8, nullptr, 16},  // configured only
    {1500, BUFFER(FLG2_1500)},
    {1510, BUFFER(FLG2_1510)},
    {1520, BUFFER(FLG2_1520)},
    {1530, BUFFER(FLG2_1530)},
    {1535, BUFFER(FLG2_1535)},
    {1540, BUFFER(FLG2_1540)},
    {1545, BUFFER(FLG2_1545)},
    {1546, BUFFER(FLG2_1546)},
    {1547, BUFFER(FLG2_1547)},
    {1550, BUFFER(FLG2_1550)},
    {1560, BUFFER(FLG2_1560)},
    {1570, BUFFER(FLG2_1570)},
    {701, nullptr, 16},  // configured only
    {704, nullptr, 32},  // configured only
    {705, nullptr, 8},  // configured only
    {707, nullptr, 32},  // configured only
    {708, nullptr, 16},  // configured only
    {100, BUFFER(SLG1_100)},
    {101, BUFFER(SLG1_101)},
    {102, BUFFER(SLG1_102)},
    {103, BUFFER(SLG1_103)},
    {104, BUFFER(SLG1_104)},
    {105, BUFFER(SLG1_105)},
    {106, BUFFER(SLG1_106)},
    {107, BUFFER(SLG1_107)},
    {108, BUFFER(SLG1_108)},
    {109, BUFFER(SLG1_109)},
    {110, BUFFER(SLG1_110)},
    {200, BUFFER(SLG2_200)},
    {201, BUFFER(SLG2_201)},
    {202, BUFFER(SLG2_202)},
    {203, BUFFER(SLG2_203)},
    {204, BUFFER(SLG2_204)},
    {205, BUFFER(SLG2_205)},
    {206, BUFFER(SLG2_206)},
    {207, BUFFER(SLG2_207)},
    {208, BUFFER(SLG2_208)},
    {209, BUFFER(SLG2_209)},
    {210, BUFFER(SLG2_210)},
    {271, nullptr, 8},  // configured only
    {272, nullptr, 16},  // configured only
    {46, BUFFER(ZBV1_0046)},
    {1100, BUFFER(STB1_1100)},
    {1105, BUFFER(STB1_1105)},
    {1110, BUFFER(STB1_1110)},
    {1115, BUFFER(STB1_1115)},
    {1195, BUFFER(STB1_1195)},
    {1600, BUFFER(STB2_1600)},
    {1605, BUFFER(STB2_1605)},
    {1610, BUFFER(STB2_1610)},
    {1695, BUFFER(STB2_1695)},
    {1200, BUFFER(HBB1_1200)},
    {1205, nullptr, 2},  // configured only
    {1210, BUFFER(HBB1_1210)},
    {1216, BUFFER(HBB1_1216)},
    {1220, BUFFER(HBB1_1220)},
    {1295, BUFFER(HBB1_1295)},
    {1700, BUFFER(HBB2_1700)},
    {1705, BUFFER(HBB2_1705)},
    {1710, BUFFER(HBB2_1710)},
    {1720, BUFFER(HBB2_1720)},
    {1795, BUFFER(HBB2_1795)},
    {2000, BUFFER(BUR1_2000)},
    {2010, BUFFER(BUR1_2010)},
    {2025, BUFFER(BUR1_2025)},
    {2095, BUFFER(BUR1_2095)},
    {3900, BUFFER(BUR1_3900)},
    {2100, BUFFER(BUR2_2100)},
    {2110, BUFFER(BUR2_2110)},
    {2120, BUFFER(BUR2_2120)},
    {2195, BUFFER(BUR2_2195)},
    {2125, BUFFER(BUR2_2125)},
    {3950, BUFFER(BUR2_3950)},
    {2200, BUFFER(BUR3_2200)},
    {2210, BUFFER(BUR3_2210)},
    {2220, BUFFER(BUR3_2220)},
    {2225, BUFFER(BUR3_2225)},
    {2295, BUFFER(BUR3_2295)},
    {4000, BUFFER(BUR3_4000)},
    {1302, BUFFER(DDA1_1302)},
    {1304, BUFFER(DDA1_1304)},
    {1305, BUFFER(DDA1_1305)},
    {1310, BUFFER(DDA1_1310)},
    {1311, BUFFER(DDA1_1311)},
    {1312, BUFFER(DDA1_1312)},
    {1395, BUFFER(DDA1_1395)},
    {1800, BUFFER(DDA2_1800)},
    {1804, BUFFER(DDA2_1804)},
    {1895, BUFFER(DDA2_1895)},
    {3005, BUFFER(DIA1_3005)},
    {3010, BUFFER(DIA1_3010)},
    {3015, BUFFER(DIA1_3015)},
    {3300, BUFFER(ZBV1_3300)},
    {1215, BUFFER(HBB1_1215)},
    {1715, BUFFER(HBB2_1715)},
    {301, BUFFER(DDU_301)},
    {300, BUFFER(DDU_300)},
    {160, BUFFER(TC1_160)},
    {161, BUFFER(TC1_161)},
    {170, BUFFER(TC1_DDU_170)},
    {260, BUFFER(TC2_260)},
    {261, BUFFER(TC2_261)},
    {270, BUFFER(TC2_DDU_270)},
};

// Poll order: the reads that follow the write of 301.
const MvbPort mvb_poll_ports[mvb_poll_read_count] = {
    {300, BUFFER(DDU_300)},
    {46, BUFFER(ZBV1_0046)},
    {1010, BUFFER(FLG1_1010)},
    {1000, BUFFER(FLG1_1000)},
    {1020, BUFFER(FLG1_1020)},
    {1030, BUFFER(FLG1_1030)},
    {1035, BUFFER(FLG1_1035)},
    {1040, BUFFER(FLG1_1040)},
    {1046, BUFFER(FLG1_1046)},
    {1047, BUFFER(FLG1_1047)},
    {1050, BUFFER(FLG1_1050)},
    {1045, BUFFER(FLG1_1045)},
    {1060, BUFFER(FLG1_1060)},
    {1070, BUFFER(FLG1_1070)},
    {1200, BUFFER(HBB1_1200)},
    {1210, BUFFER(HBB1_1210)},
    {1216, BUFFER(HBB1_1216)},
    {1295, BUFFER(HBB1_1295)},
    {1220, BUFFER(HBB1_1220)},
    {1100, BUFFER(STB1_1100)},
    {1105, BUFFER(STB1_1105)},
    {1110, BUFFER(STB1_1110)},
    {1115, BUFFER(STB1_1115)},
    {1195, BUFFER(STB1_1195)},
    {1302, BUFFER(DDA1_1302)},
    {1304, BUFFER(DDA1_1304)},
    {1305, BUFFER(DDA1_1305)},
    {1310, BUFFER(DDA1_1310)},
    {1311, BUFFER(DDA1_1311)},
    {1312, BUFFER(DDA1_1312)},
    {1395, BUFFER(DDA1_1395)},
    {3005, BUFFER(DIA1_3005)},
    {1500, BUFFER(FLG2_1500)},
    {1510, BUFFER(FLG2_1510)},
    {1520, BUFFER(FLG2_1520)},
    {1530, BUFFER(FLG2_1530)},
    {1535, BUFFER(FLG2_1535)},
    {1540, BUFFER(FLG2_1540)},
    {1545, BUFFER(FLG2_1545)},
    {1546, BUFFER(FLG2_1546)},
    {1547, BUFFER(FLG2_1547)},
    {1550, BUFFER(FLG2_1550)},
    {1560, BUFFER(FLG2_1560)},
    {1570, BUFFER(FLG2_1570)},
    {100, BUFFER(SLG1_100)},
    {101, BUFFER(SLG1_101)},
    {102, BUFFER(SLG1_102)},
    {103, BUFFER(SLG1_103)},
    {104, BUFFER(SLG1_104)},
    {105, BUFFER(SLG1_105)},
    {106, BUFFER(SLG1_106)},
    {107, BUFFER(SLG1_107)},
    {108, BUFFER(SLG1_108)},
    {109, BUFFER(SLG1_109)},
    {110, BUFFER(SLG1_110)},
    {160, BUFFER(TC1_160)},
    {161, BUFFER(TC1_161)},
    {170, BUFFER(TC1_DDU_170)},
    {200, BUFFER(SLG2_200)},
    {201, BUFFER(SLG2_201)},
    {202, BUFFER(SLG2_202)},
    {203, BUFFER(SLG2_203)},
    {204, BUFFER(SLG2_204)},
    {205, BUFFER(SLG2_205)},
    {206, BUFFER(SLG2_206)},
    {207, BUFFER(SLG2_207)},
    {208, BUFFER(SLG2_208)},
    {209, BUFFER(SLG2_209)},
    {210, BUFFER(SLG2_210)},
    {260, BUFFER(TC2_260)},
    {261, BUFFER(TC2_261)},
    {270, BUFFER(TC2_DDU_270)},
    {1600, BUFFER(STB2_1600)},
    {1605, BUFFER(STB2_1605)},
    {1610, BUFFER(STB2_1610)},
    {1695, BUFFER(STB2_1695)},
    {1700, BUFFER(HBB2_1700)},
    {1705, BUFFER(HBB2_1705)},
    {1710, BUFFER(HBB2_1710)},
    {1720, BUFFER(HBB2_1720)},
    {1795, BUFFER(HBB2_1795)},
    {2000, BUFFER(BUR1_2000)},
    {2010, BUFFER(BUR1_2010)},
    {2025, BUFFER(BUR1_2025)},
    {2095, BUFFER(BUR1_2095)},
    {3900, BUFFER(BUR1_3900)},
    {2100, BUFFER(BUR2_2100)},
    {2110, BUFFER(BUR2_2110)},
    {2120, BUFFER(BUR2_2120)},
    {2125, BUFFER(BUR2_2125)},
    {2195, BUFFER(BUR2_2195)},
    {3950, BUFFER(BUR2_3950)},
    {2200, BUFFER(BUR3_2200)},
    {2210, BUFFER(BUR3_2210)},
    {2220, BUFFER(BUR3_2220)},
    {2225, BUFFER(BUR3_2225)},
    {2295, BUFFER(BUR3_2295)},
    {4000, BUFFER(BUR3_4000)},
    {1800, BUFFER(DDA2_1800)},
    {1804, BUFFER(DDA2_1804)},
    {1895, BUFFER(DDA2_1895)},
    {3005, BUFFER(DIA1_3005)},
    {3010, BUFFER(DIA1_3010)},
    {3015, BUFFER(DIA1_3015)},
    {3300, BUFFER(ZBV1_3300)},
    {1715, BUFFER(HBB2_1715)},
    {1215, BUFFER(HBB1_1215)},
};

#undef BUFFER

// 300, 1010, 1510, 1715, 1215 in poll order.
const int mvb_port301_inputs[mvb_port301_input_count] = {0, 2, 33, 105, 106};

// Ports 1010 and 1510, and ports 1715 and 1215, appear as pairs carrying the same field and mask;
// mvb_inching_allowed reads the last pair.
const MvbDecidingField mvb_deciding_fields[mvb_deciding_field_count] = {
    {300, 0, 0, 0x8000},  // the wheel diameters valid
    {300, 2, 7, 0},       // the six wheel diameters
    {1010, 4, 4, 0x0100},  // the cab-2 key: the fault acknowledgement goes out
    {1510, 4, 4, 0x0100},
    {1715, 0, 0, mvb_inching_allowed_bit},  // inching allowed
    {1215, 0, 0, mvb_inching_allowed_bit},
};

// 300, 1010, 1510, 1020, 1520, 1040, 1540 every third poll; 1715, 1215 in
// every poll.
const MvbOftenRead mvb_often_reads[mvb_often_read_count] = {
    {0, 3}, {2, 3}, {33, 3}, {4, 3}, {34, 3}, {7, 3}, {37, 3}, {105, 1}, {106, 1},
};

// The entries are matched on the buffer rather than on the read index, so a port that appears
// twice in the poll order finds the same entry either time. For example, read 0 (port 300) gives
// entry 0, and read 105 (port 1715) gives entry 7.
int mvb_often_read_of(int read)
{
    for (int i = 0; i < mvb_often_read_count; ++i)
        if (mvb_poll_ports[mvb_often_reads[i].read].buffer == mvb_poll_ports[read].buffer)
            return i;
    // Reads polled at the normal rate get -1, for example read 1 (port 46).
    return -1;
}

bool mvb_inching_allowed()
{
    // Word 0 of both cabs' ports is ORed, so one cab allowing inching is enough.
    return ((HBB1_1215[0] | HBB2_1715[0]) & mvb_inching_allowed_bit) != 0;
}

void mvb_port301_words(unsigned short (&words)[16])
{
    // The assert ties the 16-word array to the size of DDU_301, so a change in that buffer's size
    // stops the build instead of copying past either end.
    static_assert(sizeof words == sizeof DDU_301, "port 301's words");
    std::memcpy(words, DDU_301, sizeof words);
    // Only the copy is changed: DDU_301 keeps its request bit, and the bit reaches the bus only
    // while inching is allowed.
    if (!mvb_inching_allowed())
        words[0] = static_cast<unsigned short>(words[0] & ~mvb_inching_request_bit);
}

// Set by mvb_prove_sent when a sent configuration could not be confirmed; cleared only at the
// start of init_mvb_app.
bool mvb_configuration_unproven = false;
// True after a successful device set-up. It is cleared when a read-back gets no answer, after
// which no further read-backs are made.
bool mvb_read_back_configuration = false;

namespace {

bool TimedOut(int status)
{
    // Only the two time-out statuses count; a refusal or a missing access does not.
    return status == mue_status_tx_timeout || status == mue_status_rx_timeout;
}

}  // namespace

bool mvb_is_table_port(unsigned address)
{
    // A linear search over the configuration list, in which the configured-only entries count as
    // well.
    for (const MvbPort& entry : mvb_config_ports)
        if (entry.port == address)
            return true;
    return false;
}

unsigned short mvb_port_config_word(const MvbPort& entry)
{
    // For example, port 301 with size 32 gives 0x8000 | 0x4000 | 0x12D = 0xC12D, and port 1205
    // with size 2 gives 0x04B5.
    const bool source = entry.port == mvb_source_port;
    // A size above 32 has no code (-1): its field is all ones, shifted as an
    // unsigned number.
    const unsigned code = static_cast<unsigned>(fc_from_portsize(entry.size)) << 12;
    // Only the low 12 bits of the port are kept. With the -1 code, the size mask leaves 0x7000.
    return static_cast<unsigned short>((source ? mue_pd_full_port_config_src : 0) |
                                       (code & mue_pd_full_port_config_fc_mask) |
                                       (entry.port & mue_pd_full_port_config_la_mask));
}

int mvb_init_table_port(const MvbPort& entry)
{
    // uspc holds the last configuration word sent, the same global the port reset uses.
    uspc = mvb_port_config_word(entry);
    // Every sink, and a source without a buffer, gets 32 zero bytes through mue_app_init_port.
    // Only port 301 with its buffer is written with its own words, so the inching-request rule
    // applies from the first write.
    if (entry.port != mvb_source_port || !entry.buffer)
        return mue_app_init_port(p_bus_ctrl, uspc);
    int st = mue_pd_full_put_port_config(p_bus_ctrl, uspc);
    if (!st) {
        // Set here because mue_app_init_port, which sets it for the other ports, is bypassed.
        pd_port_address = entry.port;
        unsigned short words[16];
        mvb_port301_words(words);
        st = mvb_write_port(entry.port, entry.size, words);
    }
    return st;
}

int mvb_prove_sent(const std::function<int()>& send, const std::function<int(unsigned short&)>& readBack,
                   const std::function<bool(unsigned short)>& asSent)
{
    // There is one read-back and at most one resend. On a mismatch the channel is cleaned up, the
    // sender runs again, and the value is read once more.
    unsigned short read = 0;
    int st = readBack(read);
    // A failed first read-back is not followed by a resend.
    if (!st && !asSent(read)) {
        mue_acc_clean_up(p_bus_ctrl);
        st = send();
        if (!st) st = readBack(read);
    }
    // For example, reading 0x0000 where 0xC12D was sent, then reading 0xC12D after the resend,
    // returns 0 with no flag. A second mismatch sets the unproven flag but still returns 0.
    if (st || !asSent(read))
        mvb_configuration_unproven = true;
    if (st)
        mvb_read_back_configuration = false;  // a read-back not answered: no more of them
    return st;
}

namespace {

// A table port's configuration read back.
int ProveTablePort(const MvbPort& entry)
{
    // The expected word is computed once and captured by value. The entry is captured by
    // reference, and the static table keeps it valid.
    const unsigned short word = mvb_port_config_word(entry);
    return mvb_prove_sent(
        [&entry] { return mvb_init_table_port(entry); },
        [&entry](unsigned short& read) { return mue_pd_full_get_port_config(p_bus_ctrl, entry.port, &read); },
        [word](unsigned short read) { return read == word; });
}

}  // namespace

void MVB_Init_list()
{
    // A port the device refuses does not stop the list. A device that times
    // out on two ports in a row is not answering at all: the rest of the list
    // would cost one time-out each (minutes before the display comes up), so
    // it ends here.
    int timeoutsInARow = 0;
    for (const MvbPort& entry : mvb_config_ports) {
        int st = mvb_init_table_port(entry);
        // Proving stops for the rest of the list once a read-back goes unanswered, since that
        // clears the read-back flag.
        if (!st && mvb_read_back_configuration)
            st = ProveTablePort(entry);
        // Any other result resets the count: time-out, refusal, time-out does not end the list,
        // but time-out, time-out does.
        timeoutsInARow = TimedOut(st) ? timeoutsInARow + 1 : 0;
        if (timeoutsInARow == 2)
            return;
    }
}

void mvb_read_port_swap(unsigned short port, int size, unsigned short* buffer)
{
    // The size is passed as an unsigned short, and only its low byte reaches the command.
    mvb_read_port(port, static_cast<unsigned short>(size), buffer);
    if (mvb_status == mue_status_frame)
        return;  // refused size: mvb_read_port left the buffer alone
    // mvb_read_port has already exchanged each word's bytes once, so this second pass gives the
    // words back in the order the command stored them.
    for (int i = 0; i < size / 2; ++i)
        buffer[i] = NIBBLESET(buffer[i]);
}

void readMVBData()
{
    // On each call the variables are read first and then the keypad line.
    read_mvb_vars();
    ReadKeypadLine();
}

void FetchMVBData()
{
    // Does exactly what readMVBData does.
    readMVBData();
}
