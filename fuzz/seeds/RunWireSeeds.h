#pragma once

// The run target's seeds: plans of runs that the peer and the client both
// take to their end, one for each operation, then others that vary one
// thing each: the generation, the variant and its key agreement, a binding
// key, a server certificate, the statuses and names, the wire, a local
// index, a personal factor typed on the keyboard, and fields the peer
// changes before it signs them. `checkRunSeeds` plays
// every plan of a corpus folder and names those that do not reach their end.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunWireRig.h"

namespace vorn::fuzz {

inline std::vector<std::pair<std::string, std::string>> runPlans() {
    std::vector<std::pair<std::string, std::string>> plans;
    for (const auto& op : kRunOperations) {
        plans.emplace_back(std::string(op.name), "op " + std::string(op.name) + "\n");
    }
    const auto add = [&](std::string name, std::string text) { plans.emplace_back(std::move(name), std::move(text)); };
    for (const char* version : {"9", "8", "7", "6", "5"}) {
        add(std::string("init_v") + version, std::string("op init\nversion ") + version + "\n");
        add(std::string("open_v") + version, std::string("op open\nversion ") + version + "\n");
    }
    add("init_ucp2", "op init\nvariant UCP2\n");
    add("open_ucp2", "op open\nvariant UCP2\n");
    add("init_ucp_plain", "op init\nvariant UCP\nagreement\nplain\n");
    add("open_ucp_plain", "op open\nvariant UCP\nagreement\nplain\n");
    add("init_v5_final_ok", "op init\nversion 5\nfinal OK\n");
    add("init_v4_ucp_dh", "op init\nversion 4\nvariant UCP\nagreement DH/AES/CBC/PKCS5Padding\n");
    add("init_ucp_dh", "op init\nvariant UCP\nagreement DH/AES/CBC/PKCS5Padding\n");
    add("open_ucp_ecdh", "op open\nvariant UCP\nagreement ECDH/AES/CBC/PKCS5Padding\n");
    add("change_to_ucp", "op change\nchangeto UCP\n");
    add("erase_v7", "op erase\nversion 7\n");
    add("init_binding", "op init\nbinding 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n");
    add("open_binding_r3",
        "op open\nbinding 0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0\n"
        "r3 308201223081c9a003020102020101300a06082a8648ce3d040302\n");
    add("init_named", "op init\nname P\xc3\xa9\x65r \xe2\x80\x93 Example\n");
    add("open_no_return", "op open\nreturn\n");
    add("open_named", "op open\nreturn https://peer.example/back?x=1&y=%20\nname Other\n");
    add("open_local_fix_code", "op open\nlocalindex KELMAR###VORN-MGMT/fixCode\n");
    add("open_local_link", "op open\nlocalindex KELMAR###VORN-MGMT/localLink\n");
    add("exuse_factor_v7", "op exuse\nversion 7\nfactor 1234\ntype 1234\n");
    add("exuse_factor", "op exuse\nfactor 1234\ntype 1234\n");
    add("init_text_xml", "op init\nhttp header Content-Type: text/xml; charset=utf-8\nhttp header X-Served-By: peer\n");
    add("init_no_type", "op init\nhttp header Server: peer\n");
    add("open_chunked", "op open\nhttp length chunked\nhttp header Content-Type: application/xml\n");
    add("open_close_ended", "op open\nhttp length none\n");
    add("init_escaped", "op init\nhttp escape\n");
    // Fields changed before the peer signs them: the client's checks hold,
    // and what it keeps and shows meets the changed values.
    add("init_edit_shown", "op init\nedit ii1.displayNameSp set Pe\xc3\xa9r<&>\nedit ii1.displayIconSp hex ffd8ffe000104a46\n"
                           "edit ii1.homeUrl set https://peer.example/other?a=%00\n");
    add("init_edit_final", "op init\nedit ii3.returnStatus set CC_OUR\nedit ii3.vornReturnName add #frag\n"
                           "edit aok.vornReturnName cut 8\n");
    add("open_edit_aok", "op open\nedit aok.returnStatus set CC_CVG\nedit aok.vornReturnName set peer:back\n");
    // The open's acknowledgement is the sixth exchange (three for the init first).
    add("open_edit_at", "op open\nedit@5 aok.returnStatus set CC_OIB\nedit@2 aok.vornReturnName set https://peer.example/init\n");
    add("exuse_edit_aok", "op exuse\nedit aok.vornReturnName flip 3\n");
    // The provider's id in another case, signed as sent; the change's fields.
    add("open_edit_provider", "op open\nedit iu2.spId set PEER.Example\n");
    add("erase_edit_provider", "op erase\nedit ie2.spId set PEER.Example\n");
    add("exuse_edit_provider", "op exuse\nedit xu2.spId set PEER.Example\n");
    add("secondary_edit_provider", "op secondary\nedit sx2r.spId set HOME.Example\n");
    add("change_edit_shown", "op change\nchangeto UCP\nedit ic2.displayNameSp set Pe\xc3\xa9r<&>\n"
                             "edit ic2.displayIconSp hex ffd8ffe000104a46\nedit ic2.homeUrl set https://peer.example/x\n"
                             "edit ic2.spId set PEER.Example\nedit ic2.statusSp set HAR\n");
    add("change_edit_final", "op change\nchangeto UCP\nedit ic3.statusSp set KO\nedit ic3.spId set PEER.Example\n");
    add("open_one_escaped", "op open\nhttp@3 escape\nhttp@3 header content-type: Application/SOAP+XML ; charset=utf-8\n");
    return plans;
}

// Plays one plan; true when it reached its end, else why not in `why`.
inline bool playPlan(const std::string& text, std::string* why = nullptr) {
    WireRun::install();
    auto plan = parsePlan(text);
    if (!plan) {
        return false;
    }
    WireRun run(std::move(*plan));
    const bool ended = run.play();
    if (!ended && why) {
        RunClient& client = run.client();
        *why = "exchanges " + std::to_string(run.exchanges()) + ", peer: " + client.peer.lastFailure() +
               ", client status " + client.peer.clientStatus().value_or("-") + ", identities " +
               std::to_string(client.store->getMemory().size());
        for (const auto& code : client.io->finished) {
            *why += ", finished " + std::string(VornCoreMessageCode(code).getValue().value_or("?"));
        }
    }
    return ended;
}

// Writes the plans that reach their end; the number that did not.
inline int writeRunSeeds(const std::filesystem::path& dir) {
    int failed = 0;
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : runPlans()) {
        std::string why;
        const bool ended = playPlan(text, &why);
        std::printf("run %-20s %s%s\n", name.c_str(), ended ? "ends" : "does not end: ", why.c_str());
        if (!ended) {
            ++failed;
            continue;
        }
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    }
    return failed;
}

// Plays every plan in the folder; the number that did not reach their end.
inline int checkRunSeeds(const std::filesystem::path& dir) {
    int failed = 0;
    int played = 0;
    for (const auto& file : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ++played;
        std::string why;
        if (!playPlan(text.str(), &why)) {
            std::printf("run seed %s does not reach its end: %s\n", file.path().filename().c_str(), why.c_str());
            ++failed;
        }
    }
    std::printf("run seeds: %d played, %d passed, %d failed\n", played, played - failed, failed);
    return played == 0 ? 1 : failed;
}

}  // namespace vorn::fuzz
