/*
 * Counts live shields per thread, so ending an inner shield leaves an outer one up.
 */
#include "platform/run/ExchangeShield.h"

namespace vorn {

namespace {

thread_local int shields = 0;

}  // namespace

ExchangeShield::ExchangeShield(bool up) : up_(up) {
    if (up_) {
        ++shields;
    }
}

ExchangeShield::~ExchangeShield() {
    if (up_) {
        // Must run on the thread that made the shield, as the count belongs to the thread.
        --shields;
    }
}

bool ExchangeShield::isUp() { return shields > 0; }

}  // namespace vorn
