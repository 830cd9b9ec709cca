/*
 * Drives MotionSampler with a fake sensor. Samples are collected only between start and either
 * stop, which discards them, or drain, which returns them as one text and ends the sampling.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeMotionSensor.h"
#include "native/MotionSampler.h"

namespace vorn {
namespace {

TEST(MotionSampler, ComponentsDrainAsOneTextAndSamplingEndsThere) {
    auto sensor = std::make_shared<test::FakeMotionSensor>();
    MotionSampler sampler(sensor);
    EXPECT_FALSE(sensor->emit(9, 9, 9));  // not started
    sampler.start();
    sampler.start();  // running: nothing changes
    EXPECT_EQ(sensor->starts, 1);
    ASSERT_TRUE(sensor->emit(0.5, -1, 0.25));
    // The components follow one another without a separator: "0.5", "-1" and "0.25".
    EXPECT_EQ(sampler.drain(), "0.5-10.25");
    // The pool takes the samples once; afterwards nothing more is collected.
    EXPECT_FALSE(sampler.isRunning());
    EXPECT_FALSE(sensor->emit(1, 2, 3));
    EXPECT_EQ(sampler.drain(), "");
}

TEST(MotionSampler, AStopDropsTheSamplesAndARestartBeginsEmpty) {
    auto sensor = std::make_shared<test::FakeMotionSensor>();
    MotionSampler sampler(sensor);
    sampler.stop();  // stopped: nothing changes
    EXPECT_EQ(sensor->stops, 0);
    sampler.start();
    sensor->emit(1, 2, 3);
    sampler.stop();
    sampler.start();
    sensor->emit(4, 5, 6.5);
    // Only the samples after the restart remain: 4, 5 and 6.5, with nothing of the dropped 1, 2
    // and 3.
    EXPECT_EQ(sampler.drain(), "456.5");
    EXPECT_EQ(sensor->starts, 2);
}

TEST(MotionSampler, WithoutASensorNothingIsSampled) {
    MotionSampler sampler(nullptr);
    sampler.start();
    EXPECT_FALSE(sampler.isRunning());
    EXPECT_EQ(sampler.drain(), "");
}

// Whole numbers lose their decimal point, and 0.1 stays short instead of showing its binary
// rounding.
TEST(MotionSampler, DecimalTexts) {
    EXPECT_EQ(MotionSampler::decimalText(0.5), "0.5");
    EXPECT_EQ(MotionSampler::decimalText(-1.0), "-1");
    EXPECT_EQ(MotionSampler::decimalText(0.0), "0");
    EXPECT_EQ(MotionSampler::decimalText(0.1), "0.1");
}

}  // namespace
}  // namespace vorn
