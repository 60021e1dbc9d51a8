#pragma once

#include <QString>

// What the pages hand on to each other during one run of the wizard.
struct WizardSettings {
    QString deviceGroups;
    int connectionChoice = 3;  // 1 dynamic, 2 static, 3 PPPoE, 4 PPTP/L2TP/BigPond
    int routerBootSeconds = 50;

    QString phoneBookPppoeUser;
    QString phoneBookPppoePassword;
    QString phoneBookVpnUser;
    QString phoneBookVpnPassword;
    QString phoneBookVpnServer;
    QString phoneBookVpnAddress;
    QString phoneBookVpnDns;

    int wanType = 0;  // 1 dynamic, 2 static, 3 PPPoE, 5 PPTP, 6 L2TP, 7 BigPond
    int macCloneEnabled = 0;
    QString macCloneAddress;

    QString accountUserName;
    QString accountPassword;

    QString staticIpAddress;
    QString staticSubnetMask;
    QString staticGateway;
    QString primaryDns;
    QString secondaryDns;

    QString ssid;
    QString securityMode;
    QString securityKey;
    QString channel;

    bool hasWireless() const { return deviceGroups.contains(QStringLiteral("12")); }
};
