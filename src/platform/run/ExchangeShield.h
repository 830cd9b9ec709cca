#pragma once

namespace vorn {

// While one lives on a thread, the exchanges that thread starts are out of
// reach of an abort of the exchanges under way: a request the stored state
// already waits for goes out and its answer is read, bounded only by the
// transport's own time-outs. Shields nest; one made with `up` false does
// nothing.
class ExchangeShield {
public:
    explicit ExchangeShield(bool up = true);
    ~ExchangeShield();
    ExchangeShield(const ExchangeShield&) = delete;
    ExchangeShield& operator=(const ExchangeShield&) = delete;

    // Whether the calling thread's exchanges are shielded now.
    static bool isUp();

private:
    bool up_;
};

}  // namespace vorn
