// The ports the poll reads in every poll for port 301 are the ones whose
// words decide a bit of it: found here from the decode tick itself. Every
// polled port's words are set all to 0 or all to 1, then one port's flipped,
// and the decode tick run from the same start on each screen that sends
// something on port 301 (the main screen too), with every setting those
// screens send (password unlocked, a fault acknowledged, motor isolation,
// wheel diameters, locomotive number, trip reset): a port whose words
// change any bit of port 301 is one of them.
#include "BusFixture.h"
#include "PortTable.h"
#include "ReadMVBData.h"
#include "ScreenIds.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace {

class Port301InputsTest : public BusTest {};

const unsigned kScreens[] = {ScreenMain, ScreenInchingMode, ScreenSixMotorIsolation, ScreenWheelDiameter,
                             ScreenLocoNumner, ScreenEnergyMonitoring};

// Port 301 after one decode tick from a fresh store on `screen`, with every
// polled buffer holding `words` but the port `flipped` (-1: none), whose
// words hold their complement.
std::vector<unsigned short> Port301(unsigned screen, unsigned short words, int flipped)
{
    for (const MvbPort& entry : mvb_poll_ports)
        std::fill_n(entry.buffer, entry.size / 2,
                    entry.port == flipped ? static_cast<unsigned short>(~words) : words);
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
    store->PrintKey();
    return std::vector<unsigned short>(DDU_301, DDU_301 + 16);
}

TEST_F(Port301InputsTest, TheyAreThePortsWhoseWordsDecideABitOfPortThreeHundredOne)
{
    std::set<unsigned> deciding;
    for (unsigned screen : kScreens)
        for (unsigned short words : {0x0000, 0xFFFF}) {
            const std::vector<unsigned short> base = Port301(screen, words, -1);
            for (const MvbPort& entry : mvb_poll_ports)
                if (!deciding.count(entry.port) && Port301(screen, words, entry.port) != base)
                    deciding.insert(entry.port);
        }
    std::set<unsigned> read;
    for (int input : mvb_port301_inputs)
        read.insert(mvb_poll_ports[input].port);
    EXPECT_EQ(deciding, read);
    EXPECT_EQ(1u, deciding.count(1215)) << "the inching permission";
    EXPECT_EQ(1u, deciding.count(1715));
}

}  // namespace
