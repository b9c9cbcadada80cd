#pragma once

#include "support/RaceActions.h"

#include <QString>
#include <QStringList>

class TestInstallation;

// Two workstations of one shop meeting in the middle of a write. The other workstation is a
// process of its own (workers/RaceWorker.cpp) that makes its call inside its transaction and
// holds the transaction open; this workstation then makes its own call on a connection of
// its own, on a thread, since the call may have to wait for the other's lock. Once the call
// is done or waits for the other workstation (on the server: blocked by its lock), the other
// workstation commits, and both outcomes are told.
class TwoWorkstations {
public:
    TwoWorkstations(TestInstallation &inst, QString workerProgram);

    struct Result {
        race::Outcome held; // the other workstation's, whose transaction was open first
        race::Outcome mine;
    };
    Result race(const QStringList &heldCall, const QStringList &myCall);

private:
    bool waitsForTheOther(int backendPid);

    TestInstallation &m_inst;
    QString m_workerProgram;
};
