#pragma once

#include "claims/ClaimRecords.h"

#include <QList>
#include <QString>

class Database;

// Warranty claims, from the counter to the supplier and back to the customer:
// received -> checked -> sent to the supplier -> back from the supplier (repaired, replaced,
// credited or refused) -> handed back. Each step is a compare-and-set on the claim's stamp, in
// one transaction with what it moves:
// - opening puts the sold piece on the claim (it can no longer be sold or claimed again);
// - a replacement from the supplier enters stock through the ledger as a new piece;
// - handing back gives the customer the repaired piece, the replacement, or a piece from stock
//   (which then leaves stock through the ledger); a piece given in place of another takes over
//   its sale and keeps the customer's warranty end of the original sale.
class ClaimService {
public:
    ClaimService(Database &db, int userId);

    // The next number of the claims' series ("1" for the first one).
    QString nextNumber();
    // Refuses an unknown serial number (720), a piece on a claim (718), no fault (732), a
    // repeated number (731). Out-of-warranty claims are taken (as paid repairs).
    Claim open(const ClaimDraft &draft);
    Claim check(int claimId, int seenStamp, const QDate &date);
    // To the supplier of the piece's receipt unless another is named (0).
    Claim sendToSupplier(int claimId, int seenStamp, const QDate &date, int supplierId = 0);
    // A replacement needs its serial number (733).
    Claim backFromSupplier(int claimId, int seenStamp, const QDate &date, ClaimOutcome outcome,
                           const QString &replacementSerial = {});
    Claim handBack(int claimId, int seenStamp, const HandOver &handOver);

    Claim read(int claimId);
    // Open claims oldest first, or every claim; optionally those at one supplier or waiting
    // there longer than a number of days.
    QList<Claim> list(const ClaimFilter &filter);

    // Every piece with the serial number (letter case ignored), with its story.
    QList<SerialStory> serialStories(const QString &serial);

private:
    // The claim while it still carries seenStamp and stands at one of the allowed steps; the
    // stamp is raised. RowChangedError when changed, UserError 721 at another step.
    Claim claimStep(int claimId, int seenStamp, QList<ClaimStatus> allowed, ClaimStatus next);
    void recordStep(const Claim &claim, ClaimStatus step, const QDate &date);

    Database &m_db;
    int m_userId;
};

// The name of a claim step as the loaded language says it.
QString claimStatusText(ClaimStatus status);
QString claimOutcomeText(ClaimOutcome outcome);
