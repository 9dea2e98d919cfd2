// The ports the poll reads for port 301 are the ones whose words decide a
// bit of it, and the bits the poll takes only as two reads agree are the
// ones that do: found here from the decode tick itself. Every polled port's
// words are set all to 0 or all to 1, then one port's changed (its
// complement, or six wheel diameters within the screen's range with the
// valid bit), and the decode tick run from the same start on each screen
// that sends something on port 301 (the main screen too), with every
// setting those screens send (password unlocked, a fault acknowledged, motor
// isolation, wheel diameters, locomotive number, trip reset): a port whose
// words change any bit of port 301 is one of them; then each bit of those
// ports alone.
#include "BusFixture.h"
#include "PortTable.h"
#include "ReadMVBData.h"
#include "ScreenIds.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

class Port301InputsTest : public BusTest {};

const unsigned kScreens[] = {ScreenMain, ScreenInchingMode, ScreenSixMotorIsolation, ScreenWheelDiameter,
                             ScreenLocoNumner, ScreenEnergyMonitoring};

typedef std::vector<unsigned short> Words;

// Six wheel diameters within range, other than the store's, with the
// valid bit (word 0 bit 15), in every word of a port's words 2-7.
Words Diameters()
{
    Words words(16, 1060);
    words[0] = 0xFFFF;
    return words;
}

// Port 301 after one decode tick from a fresh store on `screen`, with every
// polled buffer holding `words` but the port `changed` (-1: none), which
// holds `changedWords`.
Words Port301(unsigned screen, unsigned short words, int changed, const Words& changedWords)
{
    for (const MvbPort& entry : mvb_poll_ports)
        for (unsigned w = 0; w < entry.size / 2u; ++w)
            entry.buffer[w] = entry.port == changed ? changedWords[w] : words;
    std::fill_n(DDU_301, 16, 0);
    std::unique_ptr<ReadMVBData> store(new ReadMVBData(ReadMVBData::StartValuesOnly{}));
    store->CurrentScreen = screen;
    store->PasswordUnlocked = 1;
    store->FaultAcknowledge = 1;
    store->InchingSpeedTenths = 10;
    std::fill_n(store->MotorIsolationFlags, 6, 1);
    std::fill_n(store->WheelDiameters, 6, 1050);
    std::fill_n(store->ReceivedWheelDiameters, 6, 1050);
    store->WheelDiameterSendFlag = 1;
    store->EnteredLocoNumber = 31001;
    store->TripResetRequest = 3;
    testing::internal::CaptureStdout();  // a refused set of diameters is said
    store->PrintKey();
    testing::internal::GetCapturedStdout();
    return Words(DDU_301, DDU_301 + 16);
}

TEST_F(Port301InputsTest, TheyAreThePortsWhoseWordsDecideABitOfPortThreeHundredOne)
{
    std::set<unsigned> deciding;
    for (unsigned screen : kScreens)
        for (unsigned short words : {0x0000, 0xFFFF}) {
            const Words base = Port301(screen, words, -1, {});
            for (const MvbPort& entry : mvb_poll_ports)
                for (const Words& changed : {Words(16, static_cast<unsigned short>(~words)), Diameters()})
                    if (!deciding.count(entry.port) && Port301(screen, words, entry.port, changed) != base)
                        deciding.insert(entry.port);
        }
    std::set<unsigned> read;
    for (int input : mvb_port301_inputs)
        read.insert(mvb_poll_ports[input].port);
    EXPECT_EQ(deciding, read);
    EXPECT_EQ(1u, deciding.count(1215)) << "the inching permission";
    EXPECT_EQ(1u, deciding.count(1715));
    EXPECT_EQ(1u, deciding.count(300)) << "the wheel diameters";
}

// Each bit of port 301's ports flipped alone, from all 0, all 1 and (port
// 300) six diameters in range: every bit whose flip changes port 301 lies
// in a field the poll takes only as two reads agree; every such field has
// a bit that does.
TEST_F(Port301InputsTest, TheBitsTakenOnlyAsTwoReadsAgreeAreTheOnesThatDecide)
{
    std::set<std::pair<unsigned, unsigned>> deciding;  // port, word * 16 + bit
    for (int input : mvb_port301_inputs) {
        const MvbPort& entry = mvb_poll_ports[input];
        for (unsigned screen : kScreens)
            for (const Words& start : {Words(16, 0), Words(16, 0xFFFF), Diameters()}) {
                const Words base = Port301(screen, 0, entry.port, start);
                for (unsigned w = 0; w < entry.size / 2u; ++w)
                    for (unsigned bit = 0; bit < 16; ++bit) {
                        Words flipped = start;
                        flipped[w] = static_cast<unsigned short>(flipped[w] ^ (1u << bit));
                        if (Port301(screen, 0, entry.port, flipped) != base)
                            deciding.insert({entry.port, w * 16 + bit});
                    }
            }
    }
    std::set<std::pair<unsigned, unsigned>> gated;
    for (const MvbDecidingField& field : mvb_deciding_fields)
        for (unsigned w = field.firstWord; w <= field.lastWord; ++w)
            for (unsigned bit = 0; bit < 16; ++bit)
                if (!field.mask || (field.mask >> bit & 1u))
                    gated.insert({field.port, w * 16 + bit});
    for (const auto& bit : deciding)
        EXPECT_EQ(1u, gated.count(bit)) << "port " << bit.first << " word " << bit.second / 16 << " bit "
                                        << bit.second % 16 << " decides port 301 and is taken from one read";
    for (const MvbDecidingField& field : mvb_deciding_fields) {
        bool decides = false;
        for (const auto& bit : deciding)
            decides = decides || (bit.first == field.port && bit.second / 16 >= field.firstWord &&
                                  bit.second / 16 <= field.lastWord);
        EXPECT_TRUE(decides) << "port " << field.port << " word " << unsigned(field.firstWord);
    }
    EXPECT_EQ(1u, deciding.count({1215, 14})) << "the inching permission";
    EXPECT_EQ(1u, deciding.count({300, 15})) << "the wheel diameters valid";
}

}  // namespace
