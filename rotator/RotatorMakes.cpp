/*
 * Maps a CONFIGURE type code to its make row. Each row's create pointer builds the driver class,
 * or the plain Rotator for makes without one. The plain Rotator's DoInitialize logs and fails, so
 * configuring those makes creates no rotator.
 */
#include "rotator/RotatorMakes.h"

#include "rotator/Rotator.h"
#include "rotator/drivers/Rotator_AlfaSpid.h"
#include "rotator/drivers/Rotator_DCU1.h"
#include "rotator/drivers/Rotator_ProsistelD.h"
#include "rotator/drivers/Rotator_RC2800PA.h"
#include "rotator/drivers/Rotator_RC2800PX.h"
#include "rotator/drivers/Rotator_RotorEZ.h"
#include "rotator/drivers/Rotator_Yaesu.h"

namespace {

// One instance per class gives every row a function pointer of the same type.
template <class T>
std::unique_ptr<Rotator> Create(RotatorHost& host, const RotatorMake& make) {
    return std::make_unique<T>(host, make);
}

// Azimuth ranges are what each controller's turn command takes: the GS-232 "M" command goes
// to 450 on overlap rotators, the Spid counts from -180 to 540, the others turn to 0-360.
const RotatorMake kMakes[] = {
    {0, "None", 9600, PollMode::None, 0, 360, &Create<Rotator>},
    {1, "DCU1", 4800, PollMode::None, 0, 360, &Create<Rotator_DCU1>},
    {2, "RotorEZ", 4800, PollMode::Configured, 0, 360, &Create<Rotator_RotorEZ>},
    {3, "RT21", 9600, PollMode::None, 0, 360, &Create<Rotator>},
    {4, "Yaesu", 9600, PollMode::Configured, 0, 450, &Create<Rotator_Yaesu>},
    {5, "AlfaSpid", 1200, PollMode::Configured, -180, 540, &Create<Rotator_AlfaSpid>},
    {6, "AlfaSpid ROT2", 9600, PollMode::None, 0, 360, &Create<Rotator>},
    {7, "Orion", 9600, PollMode::None, 0, 360, &Create<Rotator>},
    {8, "RC2800P-A", 9600, PollMode::Every5s, 0, 360, &Create<Rotator_RC2800PA>},
    {9, "RC2800P-X", 9600, PollMode::None, 0, 360, &Create<Rotator_RC2800PX>},
    {10, "Prosistel", 9600, PollMode::None, 0, 360, &Create<Rotator>},
    {11, "Prosistel C", 9600, PollMode::None, 0, 360, &Create<Rotator>},
    {12, "Prosistel D", 9600, PollMode::Every5s, 0, 360, &Create<Rotator_ProsistelD>},
};

}  // namespace

// A linear search over the thirteen rows, for example 4 finds Yaesu and 13 returns null. The
// pointer refers to the static table and stays valid for the whole run.
const RotatorMake* FindMake(int typeCode) {
    for (const auto& m : kMakes) {
        if (m.typeCode == typeCode) return &m;
    }
    return nullptr;
}
