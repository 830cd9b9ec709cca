#!/usr/bin/env python3
"""Independent reference values of the protocol's key derivations and proofs.

Computed from fixed inputs with Python's own cryptography and ecdsa packages and
this file's own copy of the labels, never with the client's or the peer's code,
so that the two cannot agree on one mistake. Run without arguments to print the
values, with --check FILE to compare them with a committed copy.
"""

import hashlib
import hmac
import sys

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from ecdsa import NIST256p

# The labels, as fixed ASCII texts shared by client and server.
SESSION_ENCRYPTION = b"VsSessEncr"
SESSION_SIGNATURE = b"VsSessSig"
CLIENT_IV = b"VsCliV"
SERVER_IV = b"VsSrV"
AUTH_KEY = b"VsAuthK"
ANTI_COPY = b"VsAntiCopyK"
SERVER_NEW_KEY = b"VsSrvNewK"
CLIENT_NEW_KEY = b"VsCliNewK"
SYNC_KEY = b"VsSy"
SYNC_IV = b"VsLfSyIv"
LOCAL = b"VsLoc"
MEETING_ROOM = b"VsMeetingRoom"
LOCAL_LINK = b"VsLocalLinkS"
LOCAL_FACTOR = b"VsLfInitSec"
OFF_LINE = b"VsOffLn"
REPLICA = b"VsReplicaInit"
OFF_LINE_IV = b"VsOflIv"
HW_CHECK_IV = b"VsHwC"
CRYPTO_OBJECT_IV = b"VsCrOb"
BROWSER_VARIABLE_IV = b"VsBrowserValue"

# The vector number of an object key between installations: the smallest
# 64-bit signed value, written in decimal.
OBJECT_KEY_IV_NUMBER = -(2 ** 63)

CURVE = NIST256p
G = CURVE.generator
N = G.order()


def mac(key, data):
    return hmac.new(key, data, hashlib.sha256).digest()


def signed(data):
    """A byte string read as a signed big-endian integer."""
    return int.from_bytes(data, "big", signed=True)


def twos_complement(value):
    """The minimal big-endian two's-complement form of a non-negative integer."""
    return value.to_bytes(value.bit_length() // 8 + 1, "big")


def point(p):
    """The uncompressed encoding of a point."""
    return b"\x04" + p.x().to_bytes(32, "big") + p.y().to_bytes(32, "big")


def aes_cbc(key, iv, plain):
    padder = padding.PKCS7(128).padder()
    data = padder.update(plain) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(data) + encryptor.finalize()


def aes_cbc_no_padding(key, iv, plain):
    assert len(plain) % 16 == 0
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return encryptor.update(plain) + encryptor.finalize()


def sync_encrypt(secret, spid, number, plain):
    """A value under the shared secret: AES-128 key and vector by HmacSHA256."""
    key = mac(secret, SYNC_KEY)[:16]
    iv = mac(secret, SYNC_IV + (spid or "").encode("utf-8") + str(number).encode("ascii"))[:16]
    return aes_cbc_no_padding(key, iv, plain)


def vectors():
    out = []

    def put(name, value):
        out.append((name, value.hex() if isinstance(value, bytes) else str(value)))

    # Session protection: HmacSHA256, AES/CBC/PKCS5Padding with 128-bit keys, UTF-8.
    session_key = bytes(range(0x40, 0x60))
    put("session.key", session_key)
    cipher_key = mac(session_key, SESSION_ENCRYPTION)[:16]
    client_iv = mac(session_key, CLIENT_IV + b"1")[:16]
    server_iv = mac(session_key, SERVER_IV + b"1")[:16]
    put("session.cipherKey", cipher_key)
    put("session.clientIv1", client_iv)
    put("session.serverIv1", server_iv)
    plain = "VornName-\u00e9".encode("utf-8")
    put("session.plain", plain)
    put("session.clientCipher1", aes_cbc(cipher_key, client_iv, plain))
    put("session.serverCipher1", aes_cbc(cipher_key, server_iv, plain))
    vector_value = b"CORE/Binding-value"
    put("session.vectorValue", vector_value)
    put("session.vectorMac", mac(mac(session_key, SESSION_SIGNATURE), vector_value))

    # Derived secrets: the anti-copy key (plain and for round 2) and an
    # authentication key of 40 bytes, longer than the 32-byte HMAC.
    put("anticopy.key", mac(session_key, ANTI_COPY))
    put("anticopy.key2", mac(session_key, ANTI_COPY + b"2"))
    put("anticopy.value", hashlib.sha256(mac(session_key, ANTI_COPY)).digest())
    auth = mac(session_key, AUTH_KEY)
    put("auth.length", 40)
    put("auth.key", auth + bytes(40 - len(auth)))

    # Schnorr on secp256r1 with SHA-256 and a 128-bit session key.
    server_x = int("5f1c0a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7", 16)
    server_p = server_x * G
    put("schnorr.serverScalar", twos_complement(server_x))
    put("schnorr.serverKey", point(server_p))
    r = int("1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90a", 16)
    commit = r * G
    put("schnorr.r", twos_complement(r))
    put("schnorr.commit", point(commit))
    k = int("2468ace02468ace02468ace02468ace02468ace02468ace02468ace02468ace0", 16)
    t = k * G
    put("schnorr.k", twos_complement(k))
    session = hashlib.sha256(point(k * commit)).digest()[:16]
    # The server's transcript: chosen so that E has its top bit set (a negative challenge).
    for i in range(1000):
        transcript = b"IU" + b"auth-0001" + b"provider" + i.to_bytes(2, "big") + session
        e_bytes = hashlib.sha256(transcript + point(t)).digest()
        if e_bytes[0] & 0x80:
            break
    s = (k - signed(e_bytes) * server_x) % N
    put("schnorr.serverTranscript", transcript)
    put("schnorr.e", e_bytes)
    put("schnorr.s", twos_complement(s))
    # What the client derives from E and s: T_v = s*G + E*P and its session key.
    t_v = s * G + (signed(e_bytes) % N) * server_p
    assert t_v == t
    put("schnorr.tv", point(t_v))
    put("schnorr.sessionKey", hashlib.sha256(point(r * t_v)).digest()[:16])

    # The client's proof s = (r - e*x) mod n, once with the top bit of s set
    # (a leading zero byte) and once with a short s (fewer than 32 bytes).
    client_x = int("0d1e2f30415263748596a7b8c9daebfc0d1e2f30415263748596a7b8c9daebfc", 16)
    put("proof.x", twos_complement(client_x))
    put("proof.publicKey", point(client_x * G))

    def proof(name, accept):
        for i in range(100000):
            message = b"IU-client-" + str(i).encode("ascii")
            e = signed(hashlib.sha256(message).digest())
            s = (r - e * client_x) % N
            if accept(s):
                put(name + ".message", message)
                put(name + ".s", twos_complement(s))
                assert (s * G + (e % N) * (client_x * G)) == commit
                return
        raise AssertionError(name)

    proof("proof.topBit", lambda s: s.bit_length() == 256)
    proof("proof.short", lambda s: s.bit_length() <= 248)

    # The new-key proofs of a change. The server signs its label followed by
    # the whole transcript Y with the new key (Schnorr, nonce k); the client
    # proves its new key over its own label followed by the whole Z.
    y = b"IC" + b"auth-0001" + b"provider" + b"uid-part" + b"new-server-key"
    y_new = SERVER_NEW_KEY + y
    put("newkey.y", y)
    put("newkey.yPrime", y_new)
    e_new = hashlib.sha256(y_new + point(t)).digest()
    s_new = (k - signed(e_new) * server_x) % N
    put("newkey.serverE", e_new)
    put("newkey.serverS", twos_complement(s_new))
    assert s_new * G + (signed(e_new) % N) * server_p == t
    z = b"IC" + b"auth-0001" + b"OK" + b"provider" + b"new-uid-part"
    z_new = CLIENT_NEW_KEY + z
    put("newkey.z", z)
    put("newkey.zPrime", z_new)
    e_client = signed(hashlib.sha256(z_new).digest())
    s_client = (r - e_client * client_x) % N
    assert s_client * G + (e_client % N) * (client_x * G) == commit
    put("newkey.clientS", twos_complement(s_client))

    # The crypto object's key between installations: under the shared secret,
    # no spid, the vector number in decimal (its leading "-" included).
    shared = bytes(range(0xA0, 0xC0))
    object_key = bytes(range(0x10, 0x30))
    put("objectkey.sharedSecret", shared)
    put("objectkey.key", object_key)
    put("objectkey.ivNumber", OBJECT_KEY_IV_NUMBER)
    put("objectkey.iv", mac(shared, SYNC_IV + str(OBJECT_KEY_IV_NUMBER).encode("ascii"))[:16])
    put("objectkey.enciphered", sync_encrypt(shared, None, OBJECT_KEY_IV_NUMBER, object_key))

    # The secrets derived from one secret by their labels: the meeting room's
    # id and the link's secondary secret, the init secrets of a local factor
    # and of the replica factor for 128-bit keys (the longest prefix of whole
    # keys: all 32 bytes), the off-line reference's init secret.
    secret = bytes(range(0x60, 0x80))
    put("labels.secret", secret)
    put("labels.meetingRoom", mac(secret, MEETING_ROOM))
    put("labels.localLink", mac(secret, LOCAL_LINK))
    put("labels.localFactor", mac(secret, LOCAL_FACTOR)[:32])
    put("labels.replica", mac(secret, REPLICA)[:32])
    put("labels.offLine", mac(secret, OFF_LINE))
    # The first init signature with key agreement: the session MAC of the transcript.
    transcript = b"II" + b"auth-0001" + b"provider"
    put("labels.initTranscript", transcript)
    put("labels.initSignature", mac(mac(secret, SESSION_SIGNATURE), transcript))

    # Local protection: key HMAC(secret, "VsLoc") cut to 128 bits, vector
    # HMAC(IV secret, "VsLoc0"), AES/CBC/PKCS5Padding; the IV secret is a
    # fixed label of its own for each kind of kept value.
    local_plain = b"a value kept on the device, 33 b."
    put("local.plain", local_plain)
    local_key = mac(secret, LOCAL)[:16]
    put("local.key", local_key)
    for name, label in (("offLine", OFF_LINE_IV), ("hwCheck", HW_CHECK_IV), ("cryptoObject", CRYPTO_OBJECT_IV),
                        ("browserVariable", BROWSER_VARIABLE_IV)):
        iv = mac(label, LOCAL + b"0")[:16]
        put("local." + name + ".iv", iv)
        put("local." + name + ".cipher", aes_cbc(local_key, iv, local_plain))

    # The protection calls of the crypto layer over one sentence: session
    # encryption with a 256-bit key at counter 7 in both directions and with
    # a 128-bit key at counter -3 (its sign written), the session MAC under
    # HmacSHA512, local protection with an IV secret of its own, the
    # synchronisation cipher with and without extra characters before the
    # counter, and a 160-bit HmacSHA1 key padded with zero bytes to 256 bits.
    fox = b"The quick brown fox jumps over the lazy dog"
    put("symmetric.plain", fox)
    session = b"session secret of the exchange"
    put("symmetric.session.secret", session)
    key256 = mac(session, SESSION_ENCRYPTION)
    put("symmetric.session.client7", aes_cbc(key256, mac(session, CLIENT_IV + b"7")[:16], fox))
    put("symmetric.session.server7", aes_cbc(key256, mac(session, SERVER_IV + b"7")[:16], fox))
    put("symmetric.session.client8", aes_cbc(key256, mac(session, CLIENT_IV + b"8")[:16], fox))
    put("symmetric.session.clientMinus3",
        aes_cbc(key256[:16], mac(session, CLIENT_IV + b"-3")[:16], fox))
    mac_key = hmac.new(b"s", SESSION_SIGNATURE, hashlib.sha512).digest()
    put("symmetric.signature512", hmac.new(mac_key, fox, hashlib.sha512).digest())
    local_secret = b"local secret"
    local_iv_secret = b"iv secret"
    put("symmetric.local.secret", local_secret)
    put("symmetric.local.ivSecret", local_iv_secret)
    put("symmetric.local.cipher",
        aes_cbc(mac(local_secret, LOCAL)[:16], mac(local_iv_secret, LOCAL + b"0")[:16], fox))
    sync_secret = b"sync secret"
    put("symmetric.sync.secret", sync_secret)
    sync_key = mac(sync_secret, SYNC_KEY)[:16]
    put("symmetric.sync.cipher5", aes_cbc(sync_key, mac(sync_secret, SYNC_IV + b"5")[:16], fox))
    put("symmetric.sync.cipherAB5", aes_cbc(sync_key, mac(sync_secret, SYNC_IV + b"AB5")[:16], fox))
    sha1_key = hmac.new(b"k", LOCAL, hashlib.sha1).digest() + bytes(12)
    encryptor = Cipher(algorithms.AES(sha1_key), modes.ECB()).encryptor()
    padder = padding.PKCS7(128).padder()
    put("symmetric.sha1Ecb", encryptor.update(padder.update(fox) + padder.finalize()) + encryptor.finalize())
    return out


def render(values):
    lines = ["# name value (hex unless a number); made by protocol_vectors.py"]
    lines += ["%s %s" % (name, value) for name, value in values]
    return "\n".join(lines) + "\n"


def main(argv):
    text = render(vectors())
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="ascii") as committed:
            if committed.read() != text:
                sys.stderr.write("protocol vectors differ from " + argv[2] + "\n")
                return 1
        return 0
    if len(argv) != 1:
        sys.stderr.write("usage: protocol_vectors.py [--check FILE]\n")
        return 2
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
