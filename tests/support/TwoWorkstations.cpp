/*
 * Runs two competing calls against one database. A worker process is started with the database
 * folder, the administrator's id and its call; it makes that call inside a transaction it keeps
 * open and prints "ready". This process then makes its own call on a separate connection, on a
 * thread. The main thread polls until that call has finished or is seen waiting on the other
 * workstation, then writes "commit" to the worker and reads its last line. A worker line other
 * than "done" or "refused" plus a tab fails the test, but still becomes an outcome.
 */
#include "support/TwoWorkstations.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "support/TestInstallation.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int patience = 60000; // milliseconds; far beyond what a call of the tests takes

// The next line the worker writes; empty when it ends without one.
QString nextLine(QProcess &worker) {
    // Stops as soon as a whole line is buffered or the worker has exited. Otherwise each wait
    // takes only what is left of the one deadline, so the total never exceeds patience. On
    // timeout, whatever partial text is buffered, possibly none, is returned.
    const QDeadlineTimer deadline(patience);
    while (!worker.canReadLine() && worker.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        worker.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    return QString::fromUtf8(worker.readLine()).trimmed();
}

race::Outcome outcomeFromWorker(const QString &line, QProcess &worker) {
    if (line == QLatin1String("done"))
        return race::Outcome::ofDone();
    if (line.startsWith(QLatin1String("refused\t")))
        return race::Outcome::refusedWith(line.section(u'\t', 1));
    // An empty line from a worker that died or timed out also lands here; it is still turned into
    // a refusal so the caller always gets an outcome.
    ADD_FAILURE() << "the other workstation failed: " << line.toStdString() << " "
                  << worker.readAllStandardError().toStdString();
    return race::Outcome::refusedWith(QStringLiteral("(failed) ") + line);
}

} // namespace

TwoWorkstations::TwoWorkstations(TestInstallation &inst, QString workerProgram)
    : m_inst(inst), m_workerProgram(std::move(workerProgram)) {}

bool TwoWorkstations::waitsForTheOther(int backendPid) {
    // On the server, pg_blocking_pids lists the sessions whose locks the given backend waits for,
    // so a count above zero means this call is blocked by the worker.
    if (m_inst.engine() != TestEngine::PostgreSQL)
        return true; // the embedded engine's writer waits at the start of its transaction
    return m_inst.db()
               .scalar(QStringLiteral("SELECT cardinality(pg_blocking_pids(:pid))"),
                       {{"pid", backendPid}})
               .toInt() > 0;
}

TwoWorkstations::Result TwoWorkstations::race(const QStringList &heldCall,
                                              const QStringList &myCall) {
    const QString folder = m_inst.folders().database;
    QProcess worker;
    worker.start(m_workerProgram,
                 QStringList{folder, QString::number(m_inst.adminId())} + heldCall);
    Result result;
    const QString first = nextLine(worker);
    if (first != QLatin1String("ready")) {
        ADD_FAILURE() << "the other workstation did not hold its transaction: "
                      << first.toStdString();
        worker.waitForFinished(patience);
        result.held = outcomeFromWorker(first, worker);
        return result;
    }

    std::atomic<int> backendPid{0};
    std::atomic<bool> calling{false}, finished{false};
    const int userId = m_inst.adminId();
    const bool onServer = m_inst.engine() == TestEngine::PostgreSQL;
    std::thread mine([&] {
        try {
            Database db(Database::connectionSettingsFor(folder, folder),
                        QStringLiteral("mine-race"));
            if (onServer)
                backendPid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            // Set only after backendPid is stored, so the poll never asks the server about pid 0.
            calling = true;
            result.mine = race::outcomeOf(db, userId, myCall);
        } catch (const MessageError &e) {
            result.mine =
                race::Outcome::refusedWith(QStringLiteral("(no connection) ") + e.message());
        }
        finished = true;
    });
    const QDeadlineTimer deadline(patience);
    // On the embedded engine waitsForTheOther is always true, so the commit is sent as soon as the
    // call has started.
    while (!finished && !deadline.hasExpired() && !(calling && waitsForTheOther(backendPid)))
        QThread::msleep(2);

    worker.write("commit\n");
    worker.closeWriteChannel();
    const QString last = nextLine(worker);
    worker.waitForFinished(patience);
    mine.join();
    result.held = outcomeFromWorker(last, worker);
    return result;
}
