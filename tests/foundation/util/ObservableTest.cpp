/*
 * Checks when an Observable calls its observers, in which order, and what its observer list
 * accepts. The recorders of a test write their ids into one shared vector, so the calls of several
 * observers can be compared as one sequence. A notification is heard only after setChanged() and
 * uses that mark up, so it has to be set again before the next one.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/util/Observable.h"
#include "vocabulary/errors/NullPointerException.h"

namespace vorn {
namespace {

class Recorder : public Observer {
public:
    Recorder(int id, std::vector<int>& calls) : id_(id), calls_(calls) {}
    void update(Observable& observable, const std::any& argument) override {
        // Written before the throw below, so an observer that fails still appears in the sequence.
        calls_.push_back(id_);
        lastSource = &observable;
        lastHadArgument = argument.has_value();
        if (fail) throw std::runtime_error("observer failed");
    }
    Observable* lastSource = nullptr;
    // Starts as true, so a false after a notification proves that update() ran.
    bool lastHadArgument = true;
    bool fail = false;

private:
    int id_;
    std::vector<int>& calls_;
};

class Table : public Observable {};

TEST(ObservableTest, NotifiesOnlyWhenChangedNewestFirst) {
    Table table;
    std::vector<int> calls;
    auto first = std::make_shared<Recorder>(1, calls);
    auto second = std::make_shared<Recorder>(2, calls);
    table.addObserver(first);
    table.addObserver(second);

    table.notifyObservers();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(table.hasChanged());

    table.setChanged();
    table.notifyObservers();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
    EXPECT_FALSE(table.hasChanged());
    EXPECT_EQ(first->lastSource, &table);
    EXPECT_FALSE(first->lastHadArgument);

    table.setChanged();
    table.notifyObservers(std::any(5));
    EXPECT_TRUE(second->lastHadArgument);
}

TEST(ObservableTest, ListHasNoDuplicatesAndRefusesAbsentObservers) {
    Table table;
    std::vector<int> calls;
    auto one = std::make_shared<Recorder>(1, calls);
    table.addObserver(one);
    table.addObserver(one);
    EXPECT_EQ(table.countObservers(), 1);
    EXPECT_THROW(table.addObserver(nullptr), NullPointerException);
    EXPECT_EQ(table.countObservers(), 1);
    // A new recorder that was never added: removing it neither throws nor touches the list.
    table.deleteObserver(std::make_shared<Recorder>(9, calls));
    EXPECT_EQ(table.countObservers(), 1);
    table.deleteObserver(one);
    EXPECT_EQ(table.countObservers(), 0);
    table.addObserver(one);
    table.deleteObservers();
    EXPECT_EQ(table.countObservers(), 0);
}

TEST(ObservableTest, AFailingObserverEndsTheNotification) {
    Table table;
    std::vector<int> calls;
    auto first = std::make_shared<Recorder>(1, calls);
    auto second = std::make_shared<Recorder>(2, calls);
    second->fail = true;
    table.addObserver(first);
    table.addObserver(second);
    table.setChanged();
    EXPECT_THROW(table.notifyObservers(), std::runtime_error);
    // The newest, 2, is called first and throws, so 1 is never reached; the change mark is gone
    // all the same.
    EXPECT_EQ(calls, (std::vector<int>{2}));
    EXPECT_FALSE(table.hasChanged());
}

}  // namespace
}  // namespace vorn
