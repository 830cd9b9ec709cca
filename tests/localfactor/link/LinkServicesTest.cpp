/*
 * Checks the services that the link uses from the local factor manager. Many cases run twice, once
 * on the worker that does the job and once through the manager's port, and both ways must give the
 * same result. The first fixture prepares and sends synchronisation records and handles
 * acknowledgements; the second reads server verdicts and confirms verifications. The last fixture
 * lets the link's own steps run against a real manager and object set. Records are compared in a
 * short text form, so a failure shows which method and server were wrong.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "SyncFixture.h"
#include "core/run/VornCoreEngine.h"
#include "core/ports/VornCoreEnginePort.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"
#include "localfactor/lifecycle/VornLocalFactorControl.h"
#include "localfactor/link/VornLocalFactorReplica.h"
#include "objects/link/VornCoreLocalLinkSide.h"
#include "objects/VornCoreExtObjectSet.h"

namespace vorn {
namespace {

using test::chars;
using ObjMethod = VornObjectMethod;
using ObjParam = VornObjectParameter;
using RetCode = VornReturnCode;
using VecType = AuthVectorType;
using Tech = LocalFactorTechnology;

// A record without an action value shows as "?", so it stands out in a failed comparison instead
// of causing an error.
std::string methodOf(const VornCoreActionRecord& record) {
    return std::string(record.getAction().getValue().value_or("?"));
}

// "method spid" per record, the spid of its provider block ("-" without one).
std::vector<std::string> summary(const VornCoreLocalFactorPort::ActionRecords& records) {
    std::vector<std::string> out;
    for (const auto& record : records) {
        // Reads the server id from the record's parameters. If the conversion yields no text, the
        // line ends in "-".
        const OptChars spid = record->getCharActionParameter(ObjParam::VOMP_SYNC_LF_SPID);
        out.push_back(methodOf(*record) + " " + VornCoreChars::toUtf8(spid).value_or("-"));
    }
    return out;
}

// The replicas keep the sent records by value, while the manager's list holds shared pointers.
// Duplicating them into shared pointers lets one formatting routine serve both kinds, so that the
// two can be compared directly.
std::vector<std::string> summary(const std::vector<VornCoreActionRecord>& records) {
    VornCoreLocalFactorPort::ActionRecords shared;
    for (const auto& record : records) {
        shared.push_back(std::make_shared<VornCoreActionRecord>(record.duplicate()));
    }
    return summary(shared);
}

// Each call once as the link makes it, through the core's port with the
// engine's services, and once on the worker the manager hands it to.
enum class Via { WORKER, PORT };
const char* nameOf(Via via) { return via == Via::PORT ? "through the port" : "on the worker"; }

// --- the synchronisation worker and the utilities

// The replica factor at "sp.a", "sp.b" and "sp.c" (reference id 7), the shared
// secret, and "sp.r" as the replica server.
class LinkSyncServices : public test::SyncTest {
public:
    LinkSyncServices() {
        // The shared secret is set up first, then the replica factor with a provider record and an
        // identity for each of its three servers.
        withSecret();
        auto rf = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
        for (const std::string spid : {"sp.a", "sp.b", "sp.c"}) {
            pfProvider(*rf, spid, Bytes(32, 0xA1))->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
            addIdentity(spid);
        }
        // "sp.r" gets an identity but no provider record. It can receive the synchronisation
        // without counting among the replica factor's servers, and so it appears in no expected
        // list of them.
        addIdentity("sp.r");
        memoryRecord().setReplicaVuxSpid(chars("sp.r"));
    }

    // The calls of one way.
    struct Calls {
        // Both this and the engine are held by reference, so a Calls object must not outlive the
        // manager and the run it was made from.
        VornLocalFactorMain& m;
        VornCoreEngine& engine;
        Via via;

        // Returning the base type makes the call go through the interface, as the link's calls do.
        // services() does the same for the engine.
        VornCoreLocalFactorPort& port() { return m; }
        VornCoreEnginePort& services() { return engine; }
        void finalRecords(const std::string& spid) {
            if (via == Via::PORT) {
                port().doPrepareFinalRfSynchronization(chars(spid), services());
            } else {
                m.getSynchro().doPrepareFinalRfSynchronization(chars(spid), engine);
            }
        }
        void sendPrepared() {
            if (via == Via::PORT) {
                port().doPreparedSyncLf(services());
            } else {
                m.getSynchro().doPreparedSyncLf(engine);
            }
        }
        VornCoreLocalFactorPort::ActionRecords& prepared() {
            // The port hands out a pointer and the worker a reference. Both ways end in a
            // reference to the list itself, so a caller sees later changes to it.
            return via == Via::PORT ? *port().getLfSync() : m.getSynchro().getLfSync();
        }
        void keepAck() {
            if (via == Via::PORT) {
                port().setRfAckBuffer(services());
            } else {
                m.getUtils().setRfAckBuffer(engine);
            }
        }
        void restoreAck() {
            if (via == Via::PORT) {
                port().addFromRfAckBuffer(services());
            } else {
                m.getUtils().addFromRfAckBuffer(engine);
            }
        }
        bool ackReceived() {
            return via == Via::PORT ? port().checkRfAck(services()) : m.getUtils().checkRfAck(engine);
        }
        bool syncReceived() {
            return via == Via::PORT ? port().checkRfSync(services()) : m.getUtils().checkRfSync(engine);
        }
    };

    // Flattens the runs into lines: "to sp.r" opens a run and its records follow, indented by two
    // spaces. One comparison thus covers the receiver, the number of runs and the order of the
    // records.
    std::vector<std::string> sentToReplicas() const {
        std::vector<std::string> out;
        for (const auto& sent : replicas->sent) {
            out.push_back("to " + sent.spid);
            for (const auto& line : summary(sent.records)) {
                out.push_back("  " + line);
            }
        }
        return out;
    }
    // Queues a record as if another device had sent it. The server parameter is added once per id
    // under the same key, so the record carries a list in the order given. It is appended to the
    // input, which is why the table test empties the input between its cases.
    void receive(ObjMethod method, const std::vector<std::string>& spids) {
        auto record = std::make_shared<VornCoreActionRecord>();
        record->setObjectType(EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO);
        record->setAction(method);
        record->addActionParameter(ObjParam::VOMP_USE_REPLICA_FACTOR);
        for (const auto& spid : spids) {
            record->addActionParameter(ObjParam::VOMP_SYNC_LF_SPID, chars(spid));
        }
        run().engine().addActionInputRecord(record);
    }
};

TEST_F(LinkSyncServices, EachCallOfTheLinkDoesWhatTheWorkersOwnOperationDoes) {
    const std::string FINAL = "SynchronizeReplicaFinal##RF";
    struct Row {
        std::string name;
        // The step gets the fixture and the calls as arguments, so the lambdas need no captures,
        // and one row can run for both ways.
        std::function<std::vector<std::string>(LinkSyncServices&, Calls&)> act;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"the final records name every other server of the replica factor",
         [](LinkSyncServices&, Calls& c) {
             // The server named in the call is left out: for "sp.a" the records cover "sp.b" and
             // "sp.c".
             c.finalRecords("sp.a");
             return summary(c.prepared());
         },
         {FINAL + " sp.b", FINAL + " sp.c"}},
        {"the prepared records go to the replica server in one run and stay prepared",
         [](LinkSyncServices& t, Calls& c) {
             c.finalRecords("sp.b");
             // Sending does not empty the list. The two records for "sp.a" and "sp.c" are still
             // there afterwards, which the "kept 2" line shows.
             c.sendPrepared();
             auto out = t.sentToReplicas();
             out.push_back("kept " + std::to_string(c.prepared().size()));
             return out;
         },
         {"to sp.r", "  " + FINAL + " sp.a", "  " + FINAL + " sp.c", "kept 2"}},
        {"nothing prepared: no run is made",
         [](LinkSyncServices& t, Calls& c) {
             // With an empty list not even a nested core is made; the counter of cores stays at 0.
             c.sendPrepared();
             return std::vector<std::string>{"runs " + std::to_string(t.replicas->cores)};
         },
         {"runs 0"}},
        {"the own acknowledgement is sent again once in a later round",
         [](LinkSyncServices& t, Calls& c) {
             auto ack = std::make_shared<VornCoreActionRecord>();
             ack->setAction(ObjMethod::VOM_SYNCHRONIZE_RF_ACK);
             t.run().engine().addActionOutputRecord(ack);
             // The acknowledgement has to be among the output records at this point, because that
             // is where it is picked up and kept.
             c.keepAck();
             c.restoreAck();  // still there: not twice
             const std::size_t sameRound = t.run().engine().getAllActionOutputRecords().size();
             std::vector<std::string> out{"same round " + std::to_string(sameRound)};
             t.run().engine().cleanOutputActionRecord();
             // The output is empty now, so the kept record is added again. The comparison below is
             // between shared pointers and holds for the very same record, not for an equal copy.
             c.restoreAck();
             const auto later = t.run().engine().getAllActionOutputRecords();
             out.push_back("later round " + std::to_string(later.size()) +
                           (later.size() == 1 && later[0] == ack ? " the kept one" : " another"));
             return out;
         },
         {"same round 1", "later round 1 the kept one"}},
        {"an acknowledgement listing every server of the replica factor, no synchronisation",
         [](LinkSyncServices& t, Calls& c) {
             // The servers come in another order than in the replica factor. Completeness matters,
             // not order.
             t.receive(ObjMethod::VOM_SYNCHRONIZE_RF_ACK, {"sp.c", "sp.a", "sp.b"});
             return std::vector<std::string>{c.ackReceived() ? "ack" : "no ack", c.syncReceived() ? "sync" : "no sync"};
         },
         {"ack", "no sync"}},
        {"a replica-factor synchronisation, no acknowledgement",
         [](LinkSyncServices& t, Calls& c) {
             // Unlike an acknowledgement, a synchronisation does not need to name all three
             // servers; one is enough here.
             t.receive(ObjMethod::VOM_SYNCHRONIZE_REPLICA_RF, {"sp.a"});
             return std::vector<std::string>{c.ackReceived() ? "ack" : "no ack", c.syncReceived() ? "sync" : "no sync"};
         },
         {"no ack", "sync"}},
        {"an acknowledgement that leaves a server out is refused",
         [](LinkSyncServices& t, Calls& c) {
             // "sp.c" is missing. An incomplete acknowledgement is not reported as "no ack" but
             // throws, so a caller of checkRfAck has to expect the exception.
             t.receive(ObjMethod::VOM_SYNCHRONIZE_RF_ACK, {"sp.a", "sp.b"});
             try {
                 c.ackReceived();
             } catch (const UnsupportedOperationException&) {
                 return std::vector<std::string>{"refused"};
             }
             return std::vector<std::string>{"taken"};
         },
         {"refused"}},
    };
    for (const Row& row : rows) {
        for (const Via via : {Via::WORKER, Via::PORT}) {
            SCOPED_TRACE(row.name + ", " + nameOf(via));
            // The replicas' log and the engine's records are shared by all the cases, so they are
            // emptied before each one. Otherwise the second way would see what the first one left.
            replicas->sent.clear();
            replicas->cores = 0;
            run().engine().cleanOutputActionRecord();
            run().engine().setAllActionInputRecords({});
            // A new manager per case also means a new list of prepared records and a new
            // acknowledgement buffer.
            auto m = syncManager();
            Calls calls{*m, run().engine(), via};
            EXPECT_EQ(row.act(*this, calls), row.expected);
        }
    }
}

TEST_F(LinkSyncServices, TheLinkReadsAndFillsTheWorkersOwnList) {
    auto m = syncManager();
    VornCoreLocalFactorPort& port = *m;
    // The addresses are compared: the port must give out the worker's own list. With a copy,
    // records added by the link would never be sent.
    ASSERT_EQ(port.getLfSync(), &m->getSynchro().getLfSync());
    port.doPrepareFinalRfSynchronization(chars("sp.c"), run().engine());
    ASSERT_EQ(m->getSynchro().getLfSync().size(), 2u);
    // What the link adds is sent with the rest.
    port.getLfSync()->push_back(VornLocalFactorSyncRecord::replicaAck({*m, nullptr, test::T0}, {chars("sp.x")}));
    port.doPreparedSyncLf(run().engine());
    ASSERT_EQ(replicas->sent.size(), 1u);
    // The order of the list is kept: the final records for "sp.a" and "sp.b" come first, "sp.c"
    // being the server named in the call, and the acknowledgement added last comes at the end.
    EXPECT_EQ(summary(replicas->sent[0].records),
              (std::vector<std::string>{"SynchronizeReplicaFinal##RF sp.a", "SynchronizeReplicaFinal##RF sp.b",
                                        "SynchronizeReplica##RfAck sp.x"}));
}

// --- the replica and control workers

// The link's server is "alpha"; "beta" is another of the user's servers.
class LinkFactorServices : public test::ControlTest {
public:
    LinkFactorServices() {
        run().engine().setSpid(chars("alpha"));
        addIdentity("beta");
    }
    // As a member initialiser this runs before the constructor body, so "alpha" is added before
    // "beta".
    std::shared_ptr<VornCoreIdRecord> alpha = addIdentity("alpha");
};

TEST_F(LinkFactorServices, TheServersStatusesOfTheSecondStepAreReadAndEachOkConfirmed) {
    for (const Via via : {Via::WORKER, Via::PORT}) {
        SCOPED_TRACE(nameOf(via));
        store->getLf().clear();
        personalAt({"alpha"});
        auto manager = controlManager();
        // A failure is put in beforehand, because clearing it is the visible effect of a confirmed
        // OK. From 0 the check at the end would pass even if nothing was confirmed.
        manager->getTimeLock()[0]->setSpFailureCount(1);
        auto answer = std::make_shared<VornCoreActionRecord>();
        // Two statuses under the same parameter: the OK clears the counter, and the KO after it
        // sets the result. The final count of 0 also shows that the KO added no failure.
        answer->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_OK);
        answer->addStatusParameter(ObjParam::VO_PROF_LF_STATUS, RetCode::VORN_RC_KO);
        run().engine().setActionInputRecord(answer);
        VornCoreLocalFactorPort& port = *manager;
        const RetCode result = via == Via::PORT
                              ? port.readReplicaLfVerdicts(*alpha, run().engine(), ObjParam::VOMP_NONE)
                              : manager->getReplica().readReplicaLfVerdicts(*alpha, run().engine(), ObjParam::VOMP_NONE);
        EXPECT_EQ(result, RetCode::VORN_RC_KO);  // the last status counts
        EXPECT_EQ(manager->getTimeLock()[0]->getSpFailureCount(), 0);  // the OK was confirmed
    }
}

TEST_F(LinkFactorServices, AVerificationSuccessConfirmsTheEnteredPersonalFactor) {
    for (const Via via : {Via::WORKER, Via::PORT}) {
        SCOPED_TRACE(nameOf(via));
        store->getLf().clear();
        personalAt({"alpha"});
        auto manager = controlManager();
        // The pointer is taken before the call and read after it, so the test demands that this
        // very buffer is marked and not replaced by another.
        const auto buffer = manager->getTmpPersonalFactorRecord();
        ASSERT_NE(buffer, nullptr);
        EXPECT_FALSE(buffer->isConfirmed());
        if (via == Via::PORT) {
            static_cast<VornCoreLocalFactorPort&>(*manager).confirmLfVerificationSuccess();
        } else {
            manager->getReplica().confirmLfVerificationSuccess();
        }
        EXPECT_TRUE(buffer->isConfirmed());
    }
}

// Without a verification the held code is UNKNOWN. With one it keeps the outcome, OK or NAU, so
// that the link can ask for it later through the port.
TEST_F(LinkFactorServices, TheLinkSeesTheVerificationMadeWhileAComfortFactorWasAdded) {
    using Answers = std::deque<std::shared_ptr<VornLocalFactorExchange>>;
    struct Row {
        const char* name;
        bool add;
        Answers answers;
        RetCode held;
    };
    auto biometric = code("bio", Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID);
    biometric->setLfDisplayName(std::string("my device"));
    biometric->setBioVerificationOk(true);
    // The answers are used up in order: the personal code first, then the device's biometric
    // answer. A cancellation at the first prompt ends the process, so that row needs one answer
    // only.
    const Row rows[] = {
        {"none made", false, {}, RetCode::VORN_RC_UNKNOWN},
        {"the personal factor proved", true, {code("1234"), biometric}, RetCode::VORN_RC_OK},
        {"the user cancelled", true, {test::FactorIO::cancelled()}, RetCode::VORN_RC_NAU},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store->getLf().clear();
        personalAt({"alpha", "beta"});
        memoryRecord().setHomeSpid(chars("alpha"));
        memoryRecord().setHomeVuxR3Url(std::string("https://alpha/VUX/services/R3"));
        // Both servers accept, so the outcome of a row depends on what the user answers and not on
        // a refusal.
        servers->verdicts = {{"alpha", RetCode::VORN_RC_OK}, {"beta", RetCode::VORN_RC_OK}};
        io->technologies = {Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID};
        io->answers = row.answers;
        auto manager = controlManager();
        if (row.add) {
            manager->addComfortFactor(run());
        }
        // The port and the control worker have to report the same code, since the port passes on
        // what the worker holds.
        EXPECT_EQ(static_cast<VornCoreLocalFactorPort&>(*manager).getPrimaryBioLfVerification(), row.held);
        EXPECT_EQ(manager->getControl().getPrimaryBioLfVerification(), row.held);
    }
}

// --- the link's own steps on a run whose objects and manager are the real ones

class LinkStepsOnTheManager : public test::SyncTest {
public:
    LinkStepsOnTheManager() { withSecret(); }

    // The run of the link, made once the store is set up (the engine takes
    // its manager and objects when it is made).
    VornCoreEngine& startLink() {
        // The real object set must be installed before the run is made. The engine picks up its
        // objects at that moment, and link() could not reach them otherwise.
        VornCoreExtObjectSet::install();
        linkRun = std::make_unique<test::FactorRun>(store, io);
        // Supplies the nested cores for sending. Each one is counted and reports to the shared
        // replicas log, so a test can tell whether something was sent and to whom.
        linkRun->nested = [this] {
            ++replicas->cores;
            return std::make_unique<test::ReplicaRun>(store, io, replicas);
        };
        return linkRun->engine();
    }
    VornCoreLocalLinkSide& link() {
        return VornCoreExtObjectSet::of(linkRun->engine().getExtObjects()).management().getLocalLink();
    }
    VornLocalFactorMain& manager() {
        // The cast to a reference throws std::bad_cast if the engine was given another manager, so
        // a wrong set-up fails here and not later in a check.
        return dynamic_cast<VornLocalFactorMain&>(linkRun->engine().getLocalFactorMain());
    }

    std::unique_ptr<test::FactorRun> linkRun;
};

// Ends a link in which "sp.a" becomes the primary replica. Its pending reference must become the
// current one, and the other servers' final records must go to it.
TEST_F(LinkStepsOnTheManager, TheReplicasEndSendsTheFinalReplicaFactorRecordsToTheNewReplica) {
    auto rf = addFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA, "rf-1");
    for (const std::string spid : {"sp.a", "sp.b", "sp.c"}) {
        auto provider = pfProvider(*rf, spid, Bytes(32, 0xA1));
        provider->setAuthVectorType(VecType::AUTH_VECTOR_ITEM_REPLICA_FACTOR);
        provider->setLocalFactorType(Tech::LOCAL_FACTOR_TECHNOLOGY_REPLICA);
        addIdentity(spid);
    }
    // The reference the link made at "sp.a" is still pending.
    rf->getSpRecordList()[0]->setNewReferenceId(8);
    rf->getSpRecordList()[0]->setNewReferenceAuthValue(Bytes(32, 0xB2));
    // The engine is started after the pending reference is in the store. The status and the action
    // set below describe a link that succeeded as primary replica, and replicaEnd is called on
    // that state.
    VornCoreEngine& engine = startLink();
    engine.setSpid(chars("sp.a"));
    engine.setStatusVorn(RetCode::VORN_RC_OK);
    link().setAction(ObjParam::VOMP_PRIMARY_REPLICA);

    link().replicaEnd(chars("sp.a"), engine);

    EXPECT_EQ(memoryRecord().getReplicaVuxSpid(), OptChars(chars("sp.a")));
    EXPECT_EQ(memoryRecord().getReplicaType(), ReplicaType::REPLICA_TYPE_LOCAL_PRIMARY_VORN);
    // The pending id 8 has replaced the earlier current id.
    EXPECT_EQ(rf->getSpRecordList()[0]->getReferenceId(), 8);
    ASSERT_EQ(replicas->sent.size(), 1u);
    EXPECT_EQ(replicas->sent[0].spid, "sp.a");
    // "sp.a" receives the records and is itself not among them.
    EXPECT_EQ(summary(replicas->sent[0].records),
              (std::vector<std::string>{"SynchronizeReplicaFinal##RF sp.b", "SynchronizeReplicaFinal##RF sp.c"}));
    // The manager's list still holds what was sent, so sending from the link leaves it filled too.
    EXPECT_EQ(summary(*manager().getLfSync()), summary(replicas->sent[0].records));
}

// The step puts the factor records into the round's output and keeps copies in the manager's list
// for the replica. It sends nothing to the replica itself.
TEST_F(LinkStepsOnTheManager, TheBackwardSynchronisationKeepsTheFactorRecordsItSendsForTheReplica) {
    boardFactor({"sp.a", "sp.b"});
    const auto identity = addIdentity("sp.a");
    addIdentity("sp.b");
    VornCoreEngine& engine = startLink();
    engine.setSpid(chars("sp.a"));

    link().doBackwardLfSynchronization(*identity, engine);

    EXPECT_TRUE(engine.getActionOutputRecord().isActionParameter(ObjParam::VOMP_SYNC_BACKWARD_LF_SYNCHRONIZATION));
    EXPECT_FALSE(engine.getActionOutputRecord().isActionParameter(ObjParam::VOMP_SYNC_BACKWARD_NEW_LF_SYNCHRONIZATION));
    std::vector<std::vector<std::string>> factorRecords;
    // The round's output holds other records as well, so those of the factor synchronisation are
    // picked out by their object type, in their order.
    for (const auto& record : engine.getAllActionOutputRecords()) {
        if (record->getObjectType() == EOPTypeName::IDO_TYPE_LOCAL_FACTOR_SYNCHRO) {
            factorRecords.push_back(test::render(*record));
        }
    }
    // The data set: the shared secret's record and the factor's once per server.
    ASSERT_EQ(factorRecords.size(), 3u);
    const auto& kept = *manager().getLfSync();
    ASSERT_EQ(kept.size(), factorRecords.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // The contents must agree position by position, so the copies keep the order of the round.
        EXPECT_EQ(test::render(*kept[i]), factorRecords[i]);
        for (const auto& sent : engine.getAllActionOutputRecords()) {
            // Shared pointers are compared here. A record held by both lists would change in the
            // kept list whenever the round altered its own.
            EXPECT_NE(kept[i], sent);  // copies: the round goes on with its own
        }
    }
    EXPECT_EQ(replicas->cores, 0);  // kept, not sent
}

}  // namespace
}  // namespace vorn
