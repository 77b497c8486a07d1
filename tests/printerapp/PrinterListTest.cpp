// SPDX-License-Identifier: Apache-2.0
// The framework's list of printers read from several threads at once, as
// the server does (request lookups, the state being saved, the web
// pages): every lookup finds its printer and every walk sees each printer
// once. This program links the array position lock the server links; the
// lookups and walks of two threads meet thousands of times, and before the
// lock a few of them in every thousand went wrong.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <pappl/pappl.h>

#include "printerapp/Drivers.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;

constexpr int kPrinters = 6;
constexpr int kRounds = 20000;

// A system with kPrinters printers, named p0 to p5, on file devices.
class PrinterListTest : public testing::Test {
protected:
    void SetUp() override
    {
        system = papplSystemCreate(PAPPL_SOPTIONS_MULTI_QUEUE, "ridev-test", 0, nullptr,
                                   dir.Path().c_str(), "-", PAPPL_LOGLEVEL_FATAL, nullptr, false);
        ASSERT_NE(system, nullptr);
        papplSystemSetPrinterDrivers(system, Drivers::Count(), Drivers::List(), nullptr, nullptr,
                                     Drivers::Configure, nullptr);
        const std::string driver = Drivers::List()[0].name;
        for (int i = 0; i < kPrinters; ++i) {
            const std::string name = "p" + std::to_string(i);
            const std::string device = "file://" + dir.File(name);
            pappl_printer_t* printer = papplPrinterCreate(system, 0, name.c_str(), driver.c_str(),
                                                          nullptr, device.c_str());
            ASSERT_NE(printer, nullptr) << name;
            printers.push_back(printer);
        }
    }

    void TearDown() override
    {
        if (system != nullptr)
            papplSystemDelete(system);
    }

    TempDir dir;
    pappl_system_t* system = nullptr;
    std::vector<pappl_printer_t*> printers;
};

// Looks up every printer by its path kRounds times; counts the lookups
// that did not give that printer.
int MissedLookups(pappl_system_t* system, const std::vector<pappl_printer_t*>& printers)
{
    int missed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const int i = round % kPrinters;
        const std::string path = "/ipp/print/p" + std::to_string(i);
        if (papplSystemFindPrinter(system, path.c_str(), 0, nullptr) != printers[i])
            ++missed;
    }
    return missed;
}

// Walks the printers kRounds times; counts the walks that did not see each
// printer exactly once.
int WrongWalks(pappl_system_t* system)
{
    struct Seen {
        int count = 0;
        unsigned ids = 0;  // a bit per printer id seen
    };
    int wrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        Seen seen;
        papplSystemIteratePrinters(
            system,
            [](pappl_printer_t* printer, void* data) {
                Seen& walk = *static_cast<Seen*>(data);
                ++walk.count;
                walk.ids |= 1u << (papplPrinterGetID(printer) % 32);
            },
            &seen);
        if (seen.count != kPrinters || seen.ids != ((1u << (kPrinters + 1)) - 2))
            ++wrong;
    }
    return wrong;
}

TEST_F(PrinterListTest, LookupsAndWalksFromTwoThreadsAreExact)
{
    // The ids run from 1 in the order the printers were made.
    for (int i = 0; i < kPrinters; ++i)
        ASSERT_EQ(papplPrinterGetID(printers[i]), i + 1);

    std::atomic<int> missedElsewhere{0};
    std::thread other([&] { missedElsewhere = MissedLookups(system, printers); });
    const int wrongWalks = WrongWalks(system);
    const int missedHere = MissedLookups(system, printers);
    other.join();
    EXPECT_EQ(wrongWalks, 0);
    EXPECT_EQ(missedHere, 0);
    EXPECT_EQ(missedElsewhere.load(), 0);
}

}  // namespace
