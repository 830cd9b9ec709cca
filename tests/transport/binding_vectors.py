#!/usr/bin/env python3
"""Prints the binding test vectors of BindingVectorsTest.cpp, computed here
with Python's own hashlib and hmac, apart from the client's code."""
import hashlib
import hmac

secret = bytes(range(32))
public_key = b"\x30\x81\x9f" + bytes(range(100, 140))
launch_key = b"launch-key-16byt"
auth_id = b"ABC"
server_cert = b"\x30\x82" + bytes(range(200, 230))
tls_cert = b"tls-cert"
uri = "https://sp.example/done?\u00fc=1".encode("utf-8")
binding_id = b"\x01\x02\x03\x04"
ex = b"\xee" * 8


def sha(*parts):
    return hashlib.sha256(b"".join(parts)).digest()


def session_signature(y):
    key = hmac.new(secret, b"VsSessSig", hashlib.sha256).digest()
    return hmac.new(key, y, hashlib.sha256).digest()


def show(name, data):
    print(f"    // {name}")
    print("    " + ", ".join(f"0x{b:02x}" for b in data))


answer_y = b"VPBT" + b"DQC2" + b"CC_BCL" + uri + binding_id + ex
show("transcript of a DQC2 answer", answer_y)
show("its session signature", session_signature(answer_y))
show("wait transcript OK, CC_BCL signature", session_signature(b"OK" + b"CC_BCL"))
show("DQC2 binding key", sha(launch_key, auth_id, server_cert, secret, public_key, uri))
show("DQC3 binding key", sha(launch_key, auth_id, tls_cert, server_cert, secret, public_key, uri))
show("DQC binding key", sha(launch_key, auth_id, tls_cert, secret, public_key, uri))
show("DQC0 binding key without a URI", sha(launch_key, auth_id, secret, public_key))
show("SLP binding key of a 1.2+ server", sha(launch_key, secret, public_key, uri))
show("SLP binding key without launch key", sha(secret, public_key, uri))
show("QR auth key", sha(secret, public_key))
