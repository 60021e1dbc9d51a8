#!/usr/bin/env python3
"""The VEXO Wireshark dissector under tshark.

  vexo_dissector_test.py fixtures --dissector vexo.lua
      dissects the committed captures beside this file: lab.pcap (an exchange between vexo and
      trx510-emu) and handmade.pcap (hand-made datagrams, handmade_capture.py)
  vexo_dissector_test.py lab --dissector vexo.lua --vexo PATH --emulator PATH
      captures the same exchange live in the network lab of scripts/test and dissects it; exits
      77 (skipped) outside the lab. lab.pcap is that capture, written again with
          VEXO_DISSECTOR_SAVE_CAPTURE=$PWD/tests/wireshark/lab.pcap \\
              scripts/test -R VexoDissector.LabCapture
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(HERE))
import handmade_capture  # noqa: E402

SKIPPED = 77
DISSECTOR = None
VEXO = None
EMULATOR = None

DEVICE_MAC = "02:00:5E:00:10:01"
DEVICE_NAME = "TRX-510 Wireless Broadband Router"
PPP_PASSWORD = "s3cret"

SECRET_IDS = {"11.2.5"}

# The exchange that the lab capture holds, in order: the vexo arguments, the attributes the
# request carries (values as sent; None in a get), how the router answers and the Info texts.
EXCHANGES = [
    dict(args=["discover", "--wait", "1000"], opcode=1, sent=[], digest=None,
         info="discover",
         answer=dict(result=0, attributes=[("1.0.2", "10, 11, 12"), ("1.0.5", DEVICE_NAME),
                                           ("1.0.7", DEVICE_MAC), ("1.0.8", "192.0.2.2")],
                     info=f"discover → {DEVICE_NAME}, {DEVICE_MAC}, 192.0.2.2")),
    dict(args=["get", "--mac", DEVICE_MAC, "11.1.1", "11.0.2"], opcode=5,
         sent=[("11.1.1", None), ("11.0.2", None)], digest="good", info="get 11.1.1, 11.0.2",
         answer=dict(result=0, attributes=[("11.1.1", "TRX510"), ("11.0.2", "1")],
                     info="get 11.1.1 → TRX510, 11.0.2 → 1")),
    dict(args=["get", "--mac", DEVICE_MAC, "--password", "wrong", "--wait", "500", "11.1.1"], opcode=5,
         sent=[("11.1.1", None)], digest="bad", info="get 11.1.1",
         answer=dict(result=1, attributes=[],
                     info="get 11.1.1 → refused: the digest did not verify (result code 1)")),
    dict(args=["set", "--mac", DEVICE_MAC, "12.3.1.5=Lab net", "11.2.4=labuser", f"11.2.5={PPP_PASSWORD}"],
         opcode=3, sent=[("12.3.1.5", "Lab net"), ("11.2.4", "labuser"), ("11.2.5", PPP_PASSWORD)],
         digest="good", info="set 12.3.1.5=Lab net, 11.2.4=labuser, 11.2.5=(hidden)",
         answer=dict(result=0, attributes=None, info="set 12.3.1.5, 11.2.4, 11.2.5 → accepted")),
    dict(args=["set", "--mac", DEVICE_MAC, "10.1.3=save"], opcode=3, sent=[("10.1.3", "save")],
         digest="good", info="set 10.1.3=save",
         answer=dict(result=0, attributes=None, info="set 10.1.3 → accepted")),
    dict(args=["set", "--mac", DEVICE_MAC, "10.1.1=restart"], opcode=3, sent=[("10.1.1", "restart")],
         digest="good", info="set 10.1.1=restart",
         answer=dict(result=0, attributes=None, info="set 10.1.1 → accepted")),
]

DIGEST_STATUS = {"bad": "0", "good": "1", "unverified": "2", "absent": "3"}


class Dissection:
    """One tshark run over a capture: each frame's vexo layer, Info column and expert messages."""

    def __init__(self, capture, prefs=()):
        with tempfile.TemporaryDirectory() as home:
            # An empty home: no personal preferences or plugins of whoever runs the tests.
            environment = dict(os.environ, HOME=home)
            common = ["tshark", "-n", "-2", "-r", str(capture), "-X", f"lua_script:{DISSECTOR}"]
            for pref in prefs:
                common += ["-o", pref]
            tree = subprocess.run(common + ["-T", "json", "--no-duplicate-keys"], capture_output=True,
                                  text=True, env=environment)
            columns = subprocess.run(common + ["-T", "fields", "-e", "_ws.col.Info"],
                                     capture_output=True, text=True, env=environment)
        self.returncodes = (tree.returncode, columns.returncode)
        self.stderr = tree.stderr + columns.stderr
        packets = json.loads(tree.stdout) if tree.stdout.strip() else []
        self.layers = [p["_source"]["layers"].get("vexo") for p in packets]
        self.info = columns.stdout.split("\n")[:len(packets)]
        self.experts = [sorted(expert_messages(p)) for p in packets]


def expert_messages(node):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "_ws.expert.message":
                yield value
            else:
                yield from expert_messages(value)
    elif isinstance(node, list):
        for value in node:
            yield from expert_messages(value)


def as_list(value):
    if value is None:
        return []
    return value if isinstance(value, list) else [value]


def attributes(layer):
    return [(a.get("vexo.attribute.id"), a.get("vexo.attribute.value")) for a in as_list(layer.get("vexo.attribute"))]


def digest_status(layer):
    return layer["vexo.digest_tree"]["vexo.digest.status"]


class DissectionChecks(unittest.TestCase):
    def assert_clean(self, dissection):
        self.assertEqual(dissection.returncodes, (0, 0), dissection.stderr)
        self.assertNotIn("Lua", dissection.stderr)
        self.assertEqual([m for experts in dissection.experts for m in experts if "Lua" in m], [])
        without = [f"frame {k + 1}: {dissection.info[k] if k < len(dissection.info) else '?'}"
                   for k, layer in enumerate(dissection.layers) if layer is None]
        self.assertEqual(without, [], "frames without the vexo layer")

    def assert_lab_exchange(self, capture, show_secrets=False):
        """The capture holds EXCHANGES, each request followed by its answer, as sent."""
        prefs = ["vexo.verify_digest:TRUE", "vexo.password:"]
        if show_secrets:
            prefs.append("vexo.show_secrets:TRUE")
        seen = Dissection(capture, prefs)
        self.assert_clean(seen)
        self.assertEqual(len(seen.layers), 2 * len(EXCHANGES), seen.info)
        for k, exchange in enumerate(EXCHANGES):
            request, answer = seen.layers[2 * k], seen.layers[2 * k + 1]
            with self.subTest(exchange=" ".join(exchange["args"])):
                self.assertEqual(request["vexo.opcode"], str(exchange["opcode"]))
                self.assertEqual(answer["vexo.opcode"], str(exchange["opcode"] + 1))
                self.assertEqual(request["vexo.magic"], "09:2b:13:38")
                self.assertEqual(request["vexo.version"], "2")
                entries = sum(2 + len(i.split(".")) + 1 + len(v or "") for i, v in exchange["sent"])
                self.assertEqual(request["vexo.length"], str(36 + entries))
                self.assertEqual(answer["vexo.sequence"], request["vexo.sequence"])
                self.assertEqual(answer["vexo.request_in"], str(2 * k + 1))
                self.assertEqual(request["vexo.response_in"], str(2 * k + 2))
                self.assertEqual(answer["vexo.mac"], DEVICE_MAC.lower())
                self.assertEqual(answer["vexo.flags_tree"]["vexo.flags.result"], str(exchange["answer"]["result"]))
                if exchange["opcode"] == 1:
                    self.assertEqual(request["vexo.mac"], "ff:ff:ff:ff:ff:ff")
                    self.assertEqual(request["vexo.length"], "36")
                else:
                    self.assertEqual(request["vexo.mac"], DEVICE_MAC.lower())
                    self.assertEqual(request["vexo.flags_tree"]["vexo.flags.digest"], "1")
                    self.assertEqual(digest_status(request), DIGEST_STATUS[exchange["digest"]])
                shown = [(i, "(hidden)" if i in SECRET_IDS and not show_secrets else v) for i, v in exchange["sent"]]
                self.assertEqual(attributes(request), shown)
                if exchange["answer"]["attributes"] is not None:
                    self.assertEqual(attributes(answer), exchange["answer"]["attributes"])
                info = exchange["info"]
                if show_secrets:
                    info = info.replace("(hidden)", PPP_PASSWORD)
                self.assertEqual(seen.info[2 * k], info)
                self.assertEqual(seen.info[2 * k + 1], exchange["answer"]["info"])
                if exchange["digest"] == "bad":
                    self.assertIn("Digest does not verify with the password of the VEXO preferences",
                                  seen.experts[2 * k])
                if exchange["answer"]["result"] != 0:
                    self.assertIn("refused: the digest did not verify (result code 1)", seen.experts[2 * k + 1])
                for experts in seen.experts[2 * k:2 * k + 2]:
                    self.assertFalse([m for m in experts if m.startswith("Malformed")], experts)
        return seen


class Fixtures(DissectionChecks):
    def test_lab_capture_shows_what_was_sent(self):
        self.assert_lab_exchange(HERE / "lab.pcap")

    def test_password_values_show_only_when_asked(self):
        self.assert_lab_exchange(HERE / "lab.pcap", show_secrets=True)

    def test_every_catalogue_attribute_has_a_name(self):
        source = (HERE.parent.parent / "emulators" / "trx510" / "attribute_catalogue.cpp").read_text()
        ids = re.findall(r'\{"(\d+(?:\.\d+)+)",', source)
        self.assertGreater(len(ids), 30)
        area = b"".join(bytes([len(i.split("."))] + [int(p) for p in i.split(".")]) +
                        (len(i.split(".")) + 3).to_bytes(2, "big") for i in ids)
        header = bytearray(handmade_capture.seed("get-request")[:36])
        datagram = handmade_capture.with_length(header + area)
        with tempfile.TemporaryDirectory() as folder:
            capture = pathlib.Path(folder) / "catalogue.pcap"
            handmade_capture.write_pcap(capture, [(50000, 64512, bytes(datagram))])
            seen = Dissection(capture)
        self.assert_clean(seen)
        shown = [(a["vexo.attribute.id"], a.get("vexo.attribute.name")) for a in as_list(seen.layers[0]["vexo.attribute"])]
        self.assertEqual([i for i, _ in shown], ids)
        self.assertEqual([i for i, name in shown if not name], [])
        self.assertEqual(dict(shown)["11.2.5"], "PPP password")

    def test_handmade_datagrams(self):
        """Malformed is what the receive checks drop, and nothing else; no frame breaks the dissector."""
        seen = Dissection(HERE / "handmade.pcap")
        self.assert_clean(seen)
        self.assertEqual(len(seen.layers), len(handmade_capture.CASES))
        for case, experts, info in zip(handmade_capture.CASES, seen.experts, seen.info):
            with self.subTest(case=case["name"]):
                malformed = [m for m in experts if m.startswith("Malformed")]
                if case.get("malformed"):
                    self.assertTrue(any(case["malformed"] in m for m in malformed), experts)
                    self.assertIn("[Malformed: ", info)
                else:
                    self.assertEqual(malformed, [])
                    self.assertNotIn("Malformed", info)
                if case.get("note"):
                    self.assertTrue(any(case["note"] in m for m in experts), experts)

    def test_digest_verdicts(self):
        """Each signed datagram verifies with its own password only; unverified without the check."""
        signed = [k for k, case in enumerate(handmade_capture.CASES) if "key" in case]
        passwords = sorted({handmade_capture.CASES[k]["key"] for k in signed})
        for password in [None] + passwords:
            prefs = [] if password is None else ["vexo.verify_digest:TRUE", f"vexo.password:{password}"]
            seen = Dissection(HERE / "handmade.pcap", prefs)
            self.assert_clean(seen)
            for k in signed:
                case = handmade_capture.CASES[k]
                with self.subTest(password=password, case=case["name"]):
                    expected = "unverified" if password is None else "good" if case["key"] == password else "bad"
                    self.assertEqual(digest_status(seen.layers[k]), DIGEST_STATUS[expected])
                    bad = "Digest does not verify with the password of the VEXO preferences"
                    self.assertEqual(bad in seen.experts[k], expected == "bad")
            # A request without the digest flag has none to check, whatever the password.
            unsigned = [c["name"] for c in handmade_capture.CASES].index("set request")
            self.assertEqual(digest_status(seen.layers[unsigned]), DIGEST_STATUS["absent"])

    def test_loads_from_a_plugin_folder(self):
        with tempfile.TemporaryDirectory() as home:
            plugins = pathlib.Path(home) / ".local" / "lib" / "wireshark" / "plugins"
            plugins.mkdir(parents=True)
            shutil.copy(DISSECTOR, plugins / "vexo.lua")
            listed = subprocess.run(["tshark", "-G", "protocols"], capture_output=True, text=True,
                                    env=dict(os.environ, HOME=home))
            info = subprocess.run(["tshark", "-n", "-r", str(HERE / "lab.pcap"), "-T", "fields", "-e", "_ws.col.Info"],
                                  capture_output=True, text=True, env=dict(os.environ, HOME=home))
        self.assertIn("VEXO device protocol\tVEXO\tvexo", listed.stdout)
        self.assertEqual(info.stdout.split("\n")[0], EXCHANGES[0]["info"])


class LabCapture(DissectionChecks):
    def test_live_exchange_between_vexo_and_the_emulator(self):
        peer = os.environ["VEXO_TEST_PEER_NETNS"]
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            capture = folder / "lab.pcap"
            log = open(folder / "emulator.log", "w+")
            emulator = subprocess.Popen(
                ["env", "-u", "OSTSETUP_MACHINE", "ip", "netns", "exec", peer, EMULATOR,
                 "--adapter", os.environ.get("VEXO_TEST_PEER_ADAPTER", "vxp"), "--mac", DEVICE_MAC,
                 "--state", str(folder / "state.json"), "--restart-seconds", "1"],
                stdout=log, stderr=subprocess.STDOUT)
            dumpcap = subprocess.Popen(
                ["dumpcap", "-i", os.environ.get("VEXO_TEST_ADAPTER", "vxh"), "-f", "udp port 64512", "-P",
                 "-w", str(capture)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                self.assertTrue(wait_for(lambda: "listening on" in (folder / "emulator.log").read_text()),
                                (folder / "emulator.log").read_text())
                self.assertIn("Capturing on", dumpcap.stderr.readline() + dumpcap.stderr.readline())
                for exchange in EXCHANGES:
                    run = subprocess.run([VEXO] + exchange["args"], capture_output=True, text=True)
                    expected = 1 if exchange["answer"]["result"] else 0
                    self.assertEqual(run.returncode, expected, run.stderr)
                # The last answer reached vexo; let it reach the file before the capture ends.
                wait_for(lambda: count_packets(capture) >= 2 * len(EXCHANGES), seconds=5)
            finally:
                dumpcap.send_signal(signal.SIGINT)
                dumpcap.wait(timeout=10)
                emulator.send_signal(signal.SIGTERM)
                emulator.wait(timeout=10)
                log.close()
            self.assert_lab_exchange(capture)
            target = os.environ.get("VEXO_DISSECTOR_SAVE_CAPTURE")
            if target:
                shutil.copyfile(capture, target)


def count_packets(capture):
    """The whole packet records in a pcap file that may still be being written."""
    try:
        data = capture.read_bytes()
    except FileNotFoundError:
        return 0
    count, offset = 0, 24
    while offset + 16 <= len(data):
        offset += 16 + int.from_bytes(data[offset + 8:offset + 12], "little")
        if offset <= len(data):
            count += 1
    return count


def wait_for(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=["fixtures", "lab"])
    parser.add_argument("--dissector", required=True)
    parser.add_argument("--vexo")
    parser.add_argument("--emulator")
    options, rest = parser.parse_known_args()
    global DISSECTOR, VEXO, EMULATOR
    DISSECTOR, VEXO, EMULATOR = options.dissector, options.vexo, options.emulator
    if shutil.which("tshark") is None:
        print("tshark is missing: scripts/setup installs it", file=sys.stderr)
        return 1
    folders = subprocess.run(["tshark", "-G", "folders"], capture_output=True, text=True).stdout
    for folder in re.findall(r"^Global Lua Plugins:\s*(.+)$", folders, re.MULTILINE):
        if (pathlib.Path(folder) / "vexo.lua").exists():
            print(f"{folder}/vexo.lua is installed: it would load beside the one under test", file=sys.stderr)
            return 1
    if options.suite == "lab" and not os.environ.get("VEXO_TEST_PEER_NETNS"):
        print("needs the network namespaces of scripts/test (VEXO_TEST_PEER_NETNS unset)")
        return SKIPPED
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Fixtures if options.suite == "fixtures" else LabCapture)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
