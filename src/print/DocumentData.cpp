#include "print/DocumentData.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

ReportData DocumentData::receiptRows(int receiptId) {
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT comp_in.in_id, company.company_name, company.address, "
                       "company.city, company.phone, comp_in.payed, comp_in.payed_date, "
                       "comp_in.suma, component.comp_name, comp_in_data.col, comp_in_data.price "
                       "FROM comp_in JOIN comp_in_data ON comp_in.in_id=comp_in_data.f_in_id "
                       "JOIN component ON comp_in_data.f_comp_id=component.comp_id "
                       "JOIN company ON comp_in.f_company_id=company.company_id "
                       "WHERE comp_in.in_id=:in_id ORDER BY component.comp_name_sort"),
        {{"in_id", receiptId}});
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < 11; ++c)
            row << query.value(c);
        row[6] = SqlDialect::fromDbDate(row.at(6));
        rows << row;
    }
    return ReportData({"In_id", "Company_name", "Address", "City", "Phone", "payed", "payed_date",
                       "Suma", "Comp_name", "col", "price"},
                      rows);
}

namespace {

// The sale's columns as they are stored, and the amounts among them.
const QStringList saleColumns = {"out_id",
                                 "customer_name",
                                 "customer_address",
                                 "customer_city",
                                 "customer_vatNumber",
                                 "customer_pdvNumber",
                                 "predracun",
                                 "out_sifra",
                                 "date_enter",
                                 "payed",
                                 "payed_date",
                                 "samoSuma",
                                 "porez",
                                 "porezIznos",
                                 "rabat",
                                 "rabatIznos",
                                 "vat",
                                 "vatIznos",
                                 "gst",
                                 "gstIznos",
                                 "pst",
                                 "pstIznos",
                                 "discount",
                                 "discountIznos",
                                 "suma"};

double number(const QSqlQuery &query, const QString &column) {
    return query.value(column).toDouble();
}

} // namespace

ReportData DocumentData::invoiceRows(int saleId, double multiplier, bool withManufacturers) {
    QStringList selected;
    for (const QString &column : saleColumns)
        selected << QStringLiteral("comp_out.") + column;
    QSqlQuery query =
        m_db.run(QStringLiteral(
                     "SELECT %1, component.comp_name, grupe.group_name, comp_out_data.col, "
                     "comp_out_data.price, comp_out_data.rabatStavka, comp_out_data.serijskiBroj, "
                     "component.comp_name_sort, proizvodjaci.naziv AS maker "
                     "FROM comp_out JOIN comp_out_data ON comp_out.out_id=comp_out_data.f_out_id "
                     "JOIN component ON comp_out_data.f_comp_id=component.comp_id "
                     "JOIN grupe ON component.f_group_id=grupe.group_id "
                     "LEFT JOIN proizvodjaci ON component.f_proizvodjac_Id=proizvodjaci.id "
                     "WHERE comp_out.out_id=:out_id ORDER BY grupe.group_name_sort, "
                     "component.comp_name_sort")
                     .arg(selected.join(QStringLiteral(", "))),
                 {{"out_id", saleId}});
    const QStringList columns = {"Out_id",
                                 "Customer_name",
                                 "Customer_address",
                                 "Customer_city",
                                 "customer_vatNumber",
                                 "customer_pdvNumber",
                                 "predracun",
                                 "out_sifra",
                                 "Date_enter",
                                 "payed",
                                 "payed_date",
                                 "porez",
                                 "rabat",
                                 "vat",
                                 "gst",
                                 "pst",
                                 "discount",
                                 "Comp_name",
                                 "group_name",
                                 "col",
                                 "serijskiBroj",
                                 "Sell_price",
                                 "samoCena",
                                 "Suma",
                                 "sumaDelova",
                                 "porezSuma",
                                 "porezAndSuma",
                                 "porezAndSumaBelgija",
                                 "rabatAndSuma",
                                 "rabatSuma",
                                 "vatIznos",
                                 "gstSuma",
                                 "pstSuma",
                                 "discountSuma"};
    QList<QVariantList> rows;
    while (query.next()) {
        const double price = number(query, "price");
        const double quantity = number(query, "col");
        const double lineTotal =
            price * quantity - price * quantity * number(query, "rabatStavka") / 100;
        const double parts = number(query, "samoSuma");
        const double tax = number(query, "porezIznos");
        const double rebate = number(query, "rabatIznos");
        const double vat = number(query, "vatIznos");
        const double gst = number(query, "gstIznos");
        const double pst = number(query, "pstIznos");
        const double discount = number(query, "discountIznos");
        QString name = query.value("comp_name").toString();
        const QString maker = query.value("maker").toString();
        if (withManufacturers && !maker.isEmpty())
            name = maker + u' ' + name;
        const double m = multiplier;
        rows << QVariantList{query.value("out_id"),
                             query.value("customer_name"),
                             query.value("customer_address"),
                             query.value("customer_city"),
                             query.value("customer_vatNumber"),
                             query.value("customer_pdvNumber"),
                             query.value("predracun").toInt() != 0,
                             query.value("out_sifra"),
                             SqlDialect::fromDbDate(query.value("date_enter")),
                             query.value("payed"),
                             SqlDialect::fromDbDate(query.value("payed_date")),
                             query.value("porez"),
                             query.value("rabat"),
                             query.value("vat"),
                             query.value("gst"),
                             query.value("pst"),
                             query.value("discount"),
                             name,
                             query.value("group_name"),
                             query.value("col"),
                             query.value("serijskiBroj"),
                             lineTotal * m,
                             price * m,
                             number(query, "suma") * m,
                             parts * m,
                             tax * m,
                             (parts + tax + gst + pst - discount - vat) * m,
                             parts * m,
                             (parts - rebate + gst + pst - discount - vat) * m,
                             rebate * m,
                             vat * m,
                             gst * m,
                             pst * m,
                             discount * m};
    }
    return ReportData(columns, rows);
}

QList<InvoiceInstalment> DocumentData::invoiceInstalments(int saleId, double multiplier) {
    QSqlQuery query = m_db.run(QStringLiteral("SELECT brojRate, datum, iznos, placeno FROM rate "
                                              "WHERE f_comp_out_id=:id ORDER BY brojRate"),
                               {{"id", saleId}});
    QList<InvoiceInstalment> instalments;
    while (query.next())
        instalments.append({query.value(0).toInt(), SqlDialect::fromDbDate(query.value(1)).date(),
                            query.value(2).toDouble() * multiplier, query.value(3).toInt() != 0});
    return instalments;
}

std::pair<QString, QString> DocumentData::firmAndWarrantyTexts() {
    const auto row = m_db.firstRow(QStringLiteral("SELECT firma, garancija FROM firmData"));
    if (!row)
        return {};
    return {row->value(0).toString(), row->value(1).toString()};
}

QString DocumentData::saleComment(int saleId) {
    return m_db
        .scalar(QStringLiteral("SELECT komentar FROM comp_out WHERE out_id=:out_id"),
                {{"out_id", saleId}})
        .toString();
}

void DocumentData::storeSaleComment(int saleId, const QString &comment) {
    m_db.inTransaction([&] {
        m_db.run(QStringLiteral("UPDATE comp_out SET komentar=:komentar WHERE out_id=:out_id"),
                 {{"komentar", comment}, {"out_id", saleId}});
    });
}
