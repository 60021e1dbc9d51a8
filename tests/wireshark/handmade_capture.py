#!/usr/bin/env python3
"""Hand-made VEXO datagrams for the dissector tests, made from the fuzzer's seed datagrams.

Running this file writes handmade.pcap beside it, one frame per case of CASES in that order:
    python3 tests/wireshark/handmade_capture.py
The tests read the committed capture and take each frame's expectation from CASES, so a change
to the table needs the capture written again.
"""

import hashlib
import hmac
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE.parent / "fuzz" / "corpus" / "datagram"

DEVICE_PORT = 64512
CLIENT_PORT = 50000


def seed(name):
    """A seed datagram of the fuzzer's corpus, without its leading control byte."""
    return bytearray((CORPUS / name).read_bytes()[1:])


def with_length(datagram):
    """The datagram with its length field set to its size."""
    datagram[6:8] = struct.pack(">H", len(datagram))
    return datagram


def set_request(value, key=None):
    """A set request of 12.3.1.5 with the value, signed with the key (text) when one is given."""
    datagram = bytearray(seed("set-request")[:36])
    datagram += bytes([4, 12, 3, 1, 5]) + struct.pack(">H", 7 + len(value)) + value
    datagram[10] = 0x10 if key is not None else 0x00
    with_length(datagram)
    if key is not None:
        digest = hmac.new(key.encode("cp1252"), bytes(datagram), hashlib.md5).digest()
        datagram[12:28] = digest
    return datagram


def edit(name, *changes):
    datagram = seed(name)
    for change in changes:
        change(datagram)
    return datagram


def put(offset, data):
    def change(datagram):
        datagram[offset:offset + len(data)] = data
    return change


def append_and_fix(data):
    def change(datagram):
        datagram += data
        with_length(datagram)
    return change


def truncate_and_fix(size):
    def change(datagram):
        del datagram[size:]
        with_length(datagram)
    return change


# Each case: name, a function making the datagram, and what the dissector must say.
#   malformed: a part of the malformed reason, or None when the receiver takes the datagram
#   key: the password it is signed with (get and set requests with the digest flag)
#   note: an expert message that must appear
#   from_port: the source port (requests come from the client's port, responses from 64512)
CASES = [
    # The seeds as they are: well-formed.
    dict(name="discover response", make=lambda: seed("discover-response")),
    dict(name="get request", make=lambda: seed("get-request")),
    dict(name="get response", make=lambda: seed("get-response")),
    dict(name="set request", make=lambda: seed("set-request")),
    dict(name="set response refused", make=lambda: seed("set-response"), note="refused"),

    # What the receive checks drop.
    dict(name="shorter than the header", make=lambda: seed("get-request")[:35],
         malformed="shorter than the 36-byte header"),
    dict(name="wrong magic", make=lambda: edit("set-request", put(2, b"\x14")), malformed="wrong magic"),
    dict(name="length field one more than received", make=lambda: edit("get-response", put(6, b"\x00\x3b")),
         malformed="length field 59 differs from the 58 bytes received"),
    dict(name="version 3", make=lambda: edit("discover-response", put(34, b"\x03")), malformed="version 3"),
    dict(name="set entry longer than the datagram", make=lambda: edit("set-request", put(40, b"\x00\x0b")),
         malformed="longer than the rest of the datagram"),
    dict(name="set entry shorter than its own ID", make=lambda: edit("set-request", put(40, b"\x00\x05")),
         malformed="shorter than its own ID"),
    dict(name="set entries do not add up to the length", make=lambda: edit("set-request", append_and_fix(b"\x00")),
         malformed="attribute entry 2 runs past the end"),
    dict(name="get entry lengths beyond the area", make=lambda: edit("get-request", put(40, b"\x00\x07")),
         malformed="add up to more than the datagram's attribute area"),
    dict(name="get entry shorter than its own ID", make=lambda: edit("get-request", put(40, b"\x00\x05")),
         malformed="attribute entry 1 is shorter than its own ID"),
    dict(name="response entry longer than the datagram", make=lambda: edit("get-response", put(47, b"\x00\x10")),
         malformed="attribute entry 2 is longer than the rest"),
    dict(name="discover response cut inside an ID", make=lambda: edit("discover-response", truncate_and_fix(47)),
         malformed="attribute entry 2 runs past the end"),

    # Not read by the receiver, so not malformed.
    dict(name="discover request with an attribute area", make=lambda: edit("get-request", put(4, b"\x01"))),
    dict(name="refused get response with a broken area",
         make=lambda: edit("get-response", put(10, b"\x01"), put(40, b"\x00\x40")), note="refused"),
    dict(name="get entry counting a value, then bytes left over",
         make=lambda: edit("get-request", put(40, b"\x00\x0a"), append_and_fix(b"abcd")),
         note="4 bytes after the entries"),
    dict(name="response not from the device port", make=lambda: seed("get-response"), from_port=40000,
         note="requesters take responses only from port 64512"),

    # Signed set requests: each key once, and datagrams of 55, 56, 64, 119 and 120 bytes, where
    # MD5's padding changes shape.
    dict(name="signed, empty password", make=lambda: set_request(b"home", ""), key=""),
    dict(name="signed, admin", make=lambda: set_request(b"home", "admin"), key="admin"),
    dict(name="signed, non-ASCII password", make=lambda: set_request(b"home", "pässwort€"), key="pässwort€"),
    dict(name="signed, 65-byte password", make=lambda: set_request(b"home", "k" * 65), key="k" * 65),
    dict(name="signed, 200-byte password", make=lambda: set_request(b"home", "x" * 200), key="x" * 200),
] + [
    dict(name=f"signed, {size} bytes", make=(lambda size=size: set_request(b"n" * (size - 43), "admin")),
         key="admin")
    for size in (55, 56, 64, 119, 120)
]


def frames():
    """(name, source port, destination port, datagram) for each case."""
    out = []
    for case in CASES:
        datagram = bytes(case["make"]())
        request = len(datagram) > 4 and datagram[4] in (1, 3, 5)
        source = case.get("from_port", CLIENT_PORT if request else DEVICE_PORT)
        out.append((case["name"], source, DEVICE_PORT if request else CLIENT_PORT, datagram))
    return out


def write_pcap(path, udp_frames):
    """A classic pcap of Ethernet/IPv4/UDP broadcasts between 192.0.2.1 and 192.0.2.2."""
    with open(path, "wb") as out:
        out.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        for number, (source, destination, payload) in enumerate(udp_frames):
            udp = struct.pack(">HHHH", source, destination, 8 + len(payload), 0) + payload
            host = 1 if destination == DEVICE_PORT else 2
            ip = struct.pack(">BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), number, 0, 64, 17, 0,
                             bytes([192, 0, 2, host]), b"\xff\xff\xff\xff")
            ethernet = b"\xff" * 6 + bytes([2, 0, 0x5E, 0, 0, host]) + b"\x08\x00"
            packet = ethernet + ip + udp
            out.write(struct.pack("<IIII", 1700000000 + number, 0, len(packet), len(packet)) + packet)


if __name__ == "__main__":
    write_pcap(HERE / "handmade.pcap", [(s, d, p) for _, s, d, p in frames()])
