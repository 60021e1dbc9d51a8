#!/usr/bin/python3
"""The live PC against a mock NetworkManager on a private system bus. netsh: every way the
switch to automatic addressing can be refused gives netsh's output with a clear message and
leaves the profile as it was; the one that goes through changes it. Reading: what the live
platform reads of the adapters and the phone book (never a secret).

usage: netsh_network_manager_test.py OSTSETUP_NETSH LIVE_VIEW_PROBE [TEST...]
"""
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import dbus
import dbusmock

NM = 'org.freedesktop.NetworkManager'
NM_PATH = '/org/freedesktop/NetworkManager'
DEVICE = NM + '.Device'
CONNECTION = NM + '.Settings.Connection'
ACTIVE = NM + '.Connection.Active'

PROGRAM = os.path.abspath(sys.argv.pop(1))
PROBE = os.path.abspath(sys.argv.pop(1))

SCRIPT = ('set file open ExecNetsh.txt\n'
          'interface ip set address name=eth7 source=dhcp\n'
          'interface ip set dns name=eth7 source=dhcp\n')
STATIC = ('set file open ExecNetsh.txt\n'
          'interface ip set address name=eth7 source=static addr=192.168.1.100 mask=255.255.255.0 '
          'gateway=192.168.1.1 gwmetric=1\n'
          'interface ip set dns name=eth7 source=static addr=192.168.1.1\n')
# What a switch that goes through leaves in the profile.
SWITCHED = {'auto': {'method': 'auto', 'addresses': [], 'gateway': '', 'dns': []},
            'manual': {'method': 'manual', 'addresses': [('192.168.1.100', 24)], 'gateway': '192.168.1.1',
                       'dns': ['192.168.1.1']}}

# What each case does to the mock before the run; the phrase its output must hold; whether the
# profile ends on automatic addressing.
UPDATE_OK = 'self.settings = args[0]; ret = dbus.Dictionary({}, signature="sv")'
ACTIVATION_DOWN = ('path = "/org/freedesktop/NetworkManager/ActiveConnection/9"\n'
                   'if path not in objects:\n'
                   '    self.AddObject(path, "%s", {"State": dbus.UInt32(4), "Connection": args[0]}, [])\n'
                   'ret = dbus.ObjectPath(path)' % ACTIVE)


def raising(name, text):
    return 'raise dbus.exceptions.DBusException("%s", name="%s")' % (text, name)


CASES = [
    # name, setup, expected phrase, the method a switch that goes through leaves (False: none)
    ('NetworkManager not running', {'no_service': True}, 'Unable to access configuration: NetworkManager is not running', False),
    ('device unknown', {'interface': 'eth8'}, 'No interface is named "eth7"', False),
    ('device unmanaged', {'managed': False}, 'is not managed by NetworkManager', False),
    ('no connection for the device', {'connection': False}, 'has no NetworkManager connection', False),
    ('polkit refuses the change', {'update': raising(CONNECTION + '.PermissionDenied', 'Insufficient privileges')},
     'Unable to access configuration: NetworkManager refused the change (permission denied', False),
    ('activation refused', {'activate': raising(NM + '.UnmanagedDevice', 'Device not managed')},
     'is not managed by NetworkManager', False),
    ('activation fails', {'activate': ACTIVATION_DOWN}, 'could not be reactivated', False),
    ('the switch goes through', {}, 'Ok.', 'auto'),
    ('a fixed address goes through', {'script': STATIC}, 'Ok.', 'manual'),
]


class MockTestCase(dbusmock.DBusTestCase):
    @classmethod
    def setUpClass(cls):
        cls.start_system_bus()
        cls.bus = cls.get_dbus(system_bus=True)

    @classmethod
    def tearDownClass(cls):
        # dbusmock 0.28 stops the bus but forgets its folder.
        folder = os.path.dirname(cls.get_services_dir(True))
        super().tearDownClass()
        shutil.rmtree(folder, ignore_errors=True)
        setattr(dbusmock.DBusTestCase, '_DBusTestCase__datadir', None)

    def spawn_mock(self):
        server, obj = self.spawn_server_template('networkmanager', {}, stdout=sys.stderr if os.environ.get('MOCK_LOG') else subprocess.DEVNULL)
        self.addCleanup(self.stop_mock, server)
        return dbus.Interface(obj, dbusmock.MOCK_IFACE)

    def stop_mock(self, server):
        server.terminate()
        server.wait()
        # The next case's mock takes the name once the bus has let it go.
        for _ in range(200):
            if not self.bus.name_has_owner(NM):
                return
            time.sleep(0.01)
        self.fail('the mock kept its name on the bus')

    def add_connection(self, settings):
        return self.bus.get_object(NM, NM_PATH + '/Settings').AddConnection(settings, dbus_interface=NM + '.Settings')


class NetshOnNetworkManager(MockTestCase):
    def start_mock(self, case):
        mock = self.spawn_mock()
        device = mock.AddEthernetDevice('mock_Ethernet1', case.get('interface', 'eth7'), 100)
        settings = dbus.Dictionary({
            'connection': dbus.Dictionary({'id': 'Wired connection 1', 'uuid': 'a0c9b5c2-51a5-4f4c-9bd1-2f1d1b2d3a11',
                                           'type': '802-3-ethernet', 'autoconnect': False}, signature='sv'),
            'ipv4': dbus.Dictionary({
                'method': 'manual',
                'address-data': dbus.Array([dbus.Dictionary({'address': '192.168.0.50', 'prefix': dbus.UInt32(24)},
                                                            signature='sv')], signature='a{sv}'),
                'gateway': '192.168.0.1'}, signature='sv'),
        }, signature='sa{sv}')
        connection = self.add_connection(settings)
        if case.get('connection', True):
            mock.SetProperty(device, DEVICE, 'AvailableConnections', dbus.Array([connection], signature='o'))
        if not case.get('managed', True):
            mock.SetProperty(device, DEVICE, 'Managed', False)
            mock.SetProperty(device, DEVICE, 'State', dbus.UInt32(10))
        connection_mock = dbus.Interface(self.bus.get_object(NM, connection), dbusmock.MOCK_IFACE)
        connection_mock.AddMethod(CONNECTION, 'Update2', 'a{sa{sv}}ua{sv}', 'a{sv}', case.get('update', UPDATE_OK))
        if 'activate' in case:
            manager = dbus.Interface(self.bus.get_object(NM, NM_PATH), dbusmock.MOCK_IFACE)
            manager.AddMethod(NM, 'ActivateConnection', 'ooo', 'o', case['activate'])
        return connection

    def ipv4_of(self, connection):
        settings = self.bus.get_object(NM, connection).GetSettings(dbus_interface=CONNECTION)
        return {'method': str(settings['ipv4']['method']),
                'addresses': [(str(a['address']), int(a['prefix'])) for a in settings['ipv4'].get('address-data', [])],
                'gateway': str(settings['ipv4'].get('gateway', '')),
                'dns': [socket.inet_ntoa(struct.pack('=I', int(server))) for server in settings['ipv4'].get('dns', [])]}

    def test_each_way(self):
        for name, case, phrase, switched in CASES:
            with self.subTest(name):
                connection = None if case.get('no_service') else self.start_mock(case)
                before = connection and self.ipv4_of(connection)
                with tempfile.TemporaryDirectory() as folder:
                    with open(os.path.join(folder, 'USER.SCP'), 'w') as script:
                        script.write(case.get('script', SCRIPT))
                    run = subprocess.run([PROGRAM, 'exec', 'USER.SCP'], cwd=folder, capture_output=True, text=True,
                                         timeout=60)
                    written_file = os.path.join(folder, 'ExecNetsh.txt')
                    self.assertTrue(os.path.exists(written_file),
                                    f'no ExecNetsh.txt; exit {run.returncode}, stderr:\n{run.stderr}')
                    with open(written_file) as output:
                        written = output.read()
                self.assertIn(phrase, written)
                self.assertEqual(run.stdout, written)
                self.assertTrue(written.startswith('interface ip set address name=eth7 source='), written)
                self.assertEqual(run.returncode, 0 if switched else 1, run.stderr)
                if connection is not None:
                    after = self.ipv4_of(connection)
                    self.assertEqual(after, SWITCHED[switched] if switched else before)
            self.doCleanups()


def section(values, signature='sv'):
    return dbus.Dictionary(values, signature=signature)


class LiveViewOfNetworkManager(MockTestCase):
    def view(self):
        run = subprocess.run([PROBE], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn('secret', run.stdout)
        return json.loads(run.stdout)

    def test_adapters_and_phone_book(self):
        mock = self.spawn_mock()
        leased = mock.AddEthernetDevice('mock_Ethernet1', 'eth7', 100)
        mock.AddEthernetDevice('mock_Ethernet2', 'eth8', 100)
        mock.AddObject(NM_PATH + '/IP4Config/1', NM + '.IP4Config',
                       {'NameserverData': dbus.Array([section({'address': '192.0.2.2'})], signature='a{sv}')}, [])
        mock.AddObject(NM_PATH + '/DHCP4Config/1', NM + '.DHCP4Config',
                       {'Options': section({'dhcp_server_identifier': '192.0.2.2', 'expiry': '1797180000',
                                            'dhcp_lease_time': '3600'})}, [])
        device = dbus.Interface(self.bus.get_object(NM, leased), dbusmock.MOCK_IFACE)
        device.AddProperty(DEVICE, 'Ip4Config', dbus.ObjectPath(NM_PATH + '/IP4Config/1'))
        device.AddProperty(DEVICE, 'Dhcp4Config', dbus.ObjectPath(NM_PATH + '/DHCP4Config/1'))
        self.add_connection(section({
            'connection': section({'id': 'Provider DSL', 'uuid': '0e6a4f0e-6c1e-4d0b-8f39-5a3c2d1e0f01', 'type': 'pppoe',
                                   'autoconnect': False}),
            'pppoe': section({'username': 'alice@isp.example', 'password': 'secret-dsl'}),
        }, 'sa{sv}'))
        self.add_connection(section({
            'connection': section({'id': 'Office VPN', 'uuid': '0e6a4f0e-6c1e-4d0b-8f39-5a3c2d1e0f02', 'type': 'vpn',
                                   'autoconnect': False}),
            'vpn': section({'service-type': 'org.freedesktop.NetworkManager.pptp', 'user-name': 'bob',
                            'data': section({'gateway': 'vpn.example', 'password-flags': '0'}, 'ss'),
                            'secrets': section({'password': 'secret-vpn'}, 'ss')}),
        }, 'sa{sv}'))
        self.add_connection(section({
            'connection': section({'id': 'Wired connection 1', 'uuid': '0e6a4f0e-6c1e-4d0b-8f39-5a3c2d1e0f03',
                                   'type': '802-3-ethernet', 'autoconnect': False}),
        }, 'sa{sv}'))

        view = self.view()
        self.assertTrue(view['running'])
        self.assertEqual(view['adapters']['eth7'], {'dhcp': True, 'dhcpServer': '192.0.2.2', 'leaseObtained': 1797176400,
                                                    'leaseExpires': 1797180000, 'nameServers': ['192.0.2.2']})
        self.assertEqual(view['adapters']['eth8'], {'dhcp': False, 'dhcpServer': '', 'leaseObtained': 0,
                                                    'leaseExpires': 0, 'nameServers': []})
        self.assertEqual(view['dnsServers'], ['192.0.2.2'])
        self.assertEqual(view['phoneBook'], {
            'Provider DSL': {'type': 'PPPoE', 'server': '', 'user': 'alice@isp.example', 'password': ''},
            'Office VPN': {'type': 'vpn', 'server': 'vpn.example', 'user': 'bob', 'password': ''},
        })

    def test_without_network_manager(self):
        view = self.view()
        self.assertFalse(view['running'])
        self.assertEqual(view['phoneBookError'], 623)
        self.assertNotIn('phoneBook', view)


if __name__ == '__main__':
    unittest.main()
