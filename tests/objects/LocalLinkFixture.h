/*
 * Lets a test drive the link's steps one at a time, without a server. A test loads a request
 * record into the engine, then calls xu2, aok and xuwr, which go through the object port with the
 * same identity; answer() swaps in the next exchange between steps. startPrimaryLink() runs the
 * opening steps for tests that begin at the wait for the other side. The free functions turn
 * records into comparable text and compute expected digests.
 */
#pragma once

// The local link's tests: a run over the object fixture with the helpers the
// link's steps need (whole parameter lists, digests computed with OpenSSL,
// requests of the link's methods).

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectRunFixture.h"
#include "core/records/VornCoreWaitControlRecord.h"
#include "foundation/text/Base64.h"
#include "objects/link/VornCoreLocalLinkSide.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "vocabulary/objects/VornObjectInternalStatus.h"

namespace vorn::test {

using State = VornObjectInternalStatus;

inline std::string hexOf(const OptBytes& bytes) { return ScriptedEngine::hex(bytes); }

// A record's parameters in order: "Name=value" (bytes as hex), with "|secondary" when there is one.
inline std::vector<std::string> dump(const VornCoreActionRecord& record) {
    std::vector<std::string> out;
    for (const auto& p : record.getParameters()) {
        std::string line(p->getParameterName().getValue().value_or("?"));
        // The character value wins: bytes are printed only when it is absent, and a parameter with
        // neither shows its bare name.
        if (p->getCharParameterValue()) {
            line += "=" + VornCoreChars::toUtf8(p->getCharParameterValue()).value_or("");
        } else if (p->getByteParameterValue()) {
            line += "=" + hexOf(p->getByteParameterValue());
        }
        // The secondary value is independent of the first, so a value "XW" with secondary "b" ends
        // in "=XW|b", and without a first value the line is the name and "|b".
        if (p->getCharParameterSecondaryValue()) {
            line += "|" + VornCoreChars::toUtf8(p->getCharParameterSecondaryValue()).value_or("");
        }
        out.push_back(line);
    }
    return out;
}

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Digests and MACs computed here with OpenSSL, beside the client's own code.
inline Bytes sha(const char* name, const Bytes& data) {
    // The buffer has room for the largest digest OpenSSL makes and is cut to the reported length
    // afterwards; SHA-256 leaves 32 bytes. Without the cut, trailing zeros would break
    // comparisons.
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // The name must be one OpenSSL knows, since the lookup gives null for others.
    EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_get_digestbyname(name), nullptr);
    out.resize(length);
    return out;
}

inline Bytes hmac(const char* digest, const Bytes& key, std::string_view label) {
    Bytes out(EVP_MAX_MD_SIZE);
    std::size_t length = 0;
    // The label is the message being authenticated, and the key is passed separately as raw bytes.
    // The null arguments select OpenSSL's default library context and properties.
    EVP_Q_mac(nullptr, "HMAC", nullptr, digest, nullptr, key.data(), key.size(),
              reinterpret_cast<const unsigned char*>(label.data()), label.size(), out.data(), out.size(), &length);
    out.resize(length);
    return out;
}

// Keeps the identity and the response object that the step helpers share, so consecutive calls in
// a test act on the same pair.
class LocalLinkFixture : public ObjectRunFixture {
protected:
    LocalLinkFixture() {
        identity_ = runIdentity("sp.source");
        // This second identity is not kept in a member: me() and the steps use "sp.source" only.
        identity("sp.other", std::string(shorthand::kB));
    }

    VornCoreLocalLinkSide& link() { return mgmt().getLocalLink(); }
    // Dereferences without a check, which relies on the constructor having filled identity_.
    VornCoreIdRecord& me() { return *identity_; }
    const std::shared_ptr<VornCoreIdRecord>& mePtr() { return identity_; }

    // The request of the primary link's first step, with `extra` parameters after the settings.
    static std::shared_ptr<VornCoreActionRecord> linkRequest(std::initializer_list<Param> extra = {},
                                                             std::string keySize = "32",
                                                             std::string digest = "SHA-256") {
        auto record = action(shorthand::MGMT, VornObjectMethod::VOM_VORN_LOCAL_LINK,
                             {{VornObjectParameter::VO_PAR_WAITING_MESSAGE, "XW"},
                              {VornObjectParameter::VO_PAR_WAITING_DELAY, "3"},
                              {VornObjectParameter::VO_PROF_HASH_ALGORITHM, digest},
                              {VornObjectParameter::VO_PROF_LOCAL_KEY_SIZE, keySize},
                              {VornObjectParameter::VO_PROF_NAME_ALGORITHM, "HmacSHA256"},
                              {VornObjectParameter::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"}});
        // The extras are added behind the settings and replace nothing, so an extra with a
        // setting's name is a second parameter of that name. To vary the key size or digest, use
        // the arguments.
        addAll(*record, extra);
        return record;
    }
    // The request of a meeting-room method's first step.
    static std::shared_ptr<VornCoreActionRecord> roomRequest(VornObjectMethod method,
                                                             std::initializer_list<Param> extra = {}) {
        // The two VO_PAR_STORY_KEY entries are separate parameters sharing one name, as many as
        // the sizes 2 by 1 give.
        auto record = action(shorthand::MGMT, method,
                             {{VornObjectParameter::VO_PAR_WAITING_MESSAGE, "XW"},
                              {VornObjectParameter::VO_PAR_WAITING_DELAY, "2"},
                              {VornObjectParameter::VO_PAR_STORY_KEY, "0"},
                              {VornObjectParameter::VO_PAR_STORY_KEY, "1"},
                              {VornObjectParameter::VO_PAR_STORY_KEYBOARD_SIZE_X, "2"},
                              {VornObjectParameter::VO_PAR_STORY_KEYBOARD_SIZE_Y, "1"},
                              {VornObjectParameter::VO_PAR_STORY_KEYBOARD_HMAC, "HmacSHA256"},
                              {VornObjectParameter::VO_PROF_SIGNATURE_CODING_NAME, "UTF-8"},
                              {VornObjectParameter::VO_PROF_HASH_ALGORITHM, "SHA-256"}});
        addAll(*record, extra);
        return record;
    }
    // A record of parameters only, from a table row.
    static std::shared_ptr<VornCoreActionRecord> paramsOf(const std::vector<Param>& list) {
        auto record = std::make_shared<VornCoreActionRecord>();
        for (const Param& p : list) {
            // addAll() takes an initializer_list, which cannot be made from a vector, so each
            // element is wrapped in a list of its own; the vector's order is kept.
            addAll(*record, {p});
        }
        return record;
    }
    static void addAll(VornCoreActionRecord& record, std::initializer_list<Param> extra) {
        for (const Param& p : extra) {
            // Each entry gets its own parameter object, because the record receives it as a shared
            // pointer and reusing one would make all entries alike.
            auto parameter = std::make_shared<VornCoreActionParameter>();
            parameter->setParameterName(p.name);
            parameter->setCharParameterValue(VornCoreChars::fromUtf8(p.value));
            parameter->setCharParameterSecondaryValue(VornCoreChars::fromUtf8(p.secondary));
            parameter->setByteParameterValue(p.bytes);
            record.addParameter(std::move(parameter));
        }
    }

    // The engine's three steps through the object port.
    void xu2(VornObjectMethod method) { objects().xu2(shorthand::MGMT, method, me(), engine()); }
    // aok and xuwr receive the same response_ member, not a fresh one for each step.
    void aok(VornObjectMethod method) { objects().aok(shorthand::MGMT, method, me(), engine(), response_); }
    void xuwr(VornObjectMethod method = VornObjectMethod::VOM_VORN_LOCAL_LINK) {
        objects().xuwr(shorthand::MGMT, method, me(), engine(), response_);
    }
    // The next exchange: the server's answer replaces the records of the last one.
    void answer(std::vector<std::shared_ptr<VornCoreActionRecord>> records) {
        // Clearing has to come first; done after request(), it would hit the new records instead
        // of the old ones.
        engine().clearExchange();
        request(std::move(records));
    }

    // A primary link through its first and second steps, waiting for the other installation.
    void startPrimaryLink(std::initializer_list<Param> extra = {}) {
        request({linkRequest(extra)});
        // The method is set on the engine as well as passed to xu2 below.
        engine().setoMethod(VornObjectMethod::VOM_VORN_LOCAL_LINK);
        xu2(VornObjectMethod::VOM_VORN_LOCAL_LINK);
        // An empty list stands for a server answer that carries no records.
        answer({});
        aok(VornObjectMethod::VOM_VORN_LOCAL_LINK);
        // A failed ASSERT returns from this helper only, so the calling test carries on unless it
        // checks for a fatal failure itself.
        ASSERT_EQ(link().getState(), State::OIS_WAIT_FOR_SECONDARY_VORN_START);
        // Both are emptied so that a test sees just what its own later steps leave in the engine.
        engine().clearExchange();
        engine().antiAttack.clear();
    }

    bool waiting() {
        const auto wait = engine().getWaitingControl();
        // No waiting control at all counts as not waiting.
        return wait && wait->isWaitingRequest();
    }

    KELMARresponse response_;
    std::shared_ptr<VornCoreIdRecord> identity_;
};

}  // namespace vorn::test
