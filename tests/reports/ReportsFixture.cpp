/*
 * Prepares a database with orders and their lines and a report manager for the report tests, and
 * writes report definitions straight into the tables. A test first adds a report, then passes the
 * returned id on to add datasets and parameters, and finally runs the report through the manager.
 * All the ids come from one counter, so rows of different kinds never share one. The fixture owns
 * the manager while the forms system only gets a pointer to it, which sets the order of the steps
 * in TearDown.
 */
#include "tests/reports/ReportsFixture.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"

#include <QApplication>
#include <QPointer>

namespace kvtest {

// The base class goes first because the statements below need its database. The manager is created
// after the tables are filled and is then made known to the forms system.
void ReportsFixture::SetUp() {
    FormsFixture::SetUp();
    Reload();
    Exec(QStringLiteral("CREATE TABLE tOrders (ordID int, ordCustomer varchar(40), ordAmount float)"));
    Exec(QStringLiteral("CREATE TABLE tLines (linOrder int, linItem varchar(40), linQty int)"));
    const char* customers[] = {"Alfa", "Beta", "Gama"};
    for (int i = 1; i <= 12; ++i) {
        // Integer division gives each customer four orders: 1 to 4 Alfa, 5 to 8 Beta, 9 to 12
        // Gama. The amounts run from 5.5 to 66.
        Exec(QStringLiteral("INSERT INTO tOrders VALUES (%1,'%2',%3)")
                 .arg(i)
                 .arg(QLatin1String(customers[(i - 1) / 4]))
                 .arg(5.5 * i));
        // Each order gets one to three lines: order 1 has two, order 2 three, order 3 one. No
        // order is without lines.
        for (int l = 1; l <= i % 3 + 1; ++l)
            Exec(QStringLiteral("INSERT INTO tLines VALUES (%1,'item %1.%2',%2)").arg(i).arg(l));
    }
    manager = std::make_unique<kv::TkvReportManager>();
    kv::FormsSys()->SetReportManager(manager.get());
}

void ReportsFixture::TearDown() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleting one window can take another with it. A QPointer turns null in that case, and
    // deleting null does nothing.
    QList<QPointer<QWidget>> previews;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->inherits("kv::TfrmPrintPreview")) previews << w;
    }
    for (const QPointer<QWidget>& w : previews)
        delete w.data();
    // The forms system must forget the manager before it is destroyed, or it would keep a dangling
    // pointer. The previews have gone by then, while the manager was still there.
    if (kv::IkvFormsSys* forms = kv::FormsSys()) forms->SetReportManager(nullptr);
    manager.reset();
    FormsFixture::TearDown();
}

QString ReportsFixture::NewId(char APrefix) {
    // The prefix and 31 digits padded with zeros make 32 characters.
    return QStringLiteral("%1%2").arg(QLatin1Char(APrefix)).arg(++ids, 31, 10, QLatin1Char('0'));
}

QString ReportsFixture::AddReport(const QString& AName, int AKind, const QString& AXml, QString* AFormID) {
    const QString form = AddForm(AName, 5);
    AddText(3, 1033, form, AName + QStringLiteral(" caption"), QString());
    const QString id = NewId('R');
    // The layout is stored as a hex literal of its UTF-8 bytes, so quotes and line breaks need no
    // escaping; "<r" becomes 0x3c72. An empty layout is stored as NULL.
    const QString xml = AXml.isEmpty() ? QStringLiteral("NULL")
                                       : QStringLiteral("0x") + QString::fromLatin1(AXml.toUtf8().toHex());
    Exec(QStringLiteral("INSERT INTO _Reports (repID,rep_rptID,rep_frmID,repTemplate,repValid) VALUES "
                        "('%1',%2,'%3',%4,1)")
             .arg(id)
             .arg(AKind)
             .arg(form, xml));
    if (AFormID) *AFormID = form;
    return id;
}

QString ReportsFixture::AddReportDataSet(const QString& AReportID, const QString& AName, const QString& ASql,
                                         const QString& AParentID, const QString& AKeys,
                                         const QString& ADefParams) {
    const QString command = NewId('S');
    QString sql = ASql;
    // The statement is itself stored as a quoted text, so each quote in it is doubled: 'a' is
    // written as ''a''.
    sql.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The values go in with one call of arg, so a "%1" inside the SQL text is not taken for a
    // placeholder.
    Exec(QStringLiteral(
             "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcDefParams,sqcValid) VALUES ('%1','%2',%3,1)")
             .arg(command, sql,
                  ADefParams.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(ADefParams)));
    const QString id = NewId('D');
    Exec(QStringLiteral(
             "INSERT INTO _DataSets (dstID,dstName,dstType,dst_sqcID,dstParent_dstID,dstRelationKeys,"
             "dstValid) VALUES ('%1','%2',2,'%3',%4,%5,1)")
             .arg(id, AName, command,
                  AParentID.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(AParentID),
                  AKeys.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(AKeys)));
    Exec(QStringLiteral("INSERT INTO _Reports2DataSets (rep2dst_repID,rep2dst_dstID,rep2dstValid) VALUES "
                        "('%1','%2',1)")
             .arg(AReportID, id));
    return id;
}

// The parameter takes three entries: its own row, its caption, and the link that ties it to the
// report.
void ReportsFixture::AddReportParam(const QString& AReportID, const QString& ACode, int AType,
                                    const QString& ACaption) {
    const QString id = NewId('P');
    Exec(QStringLiteral("INSERT INTO _DataSetParams (dspID,dspCode,dspType,dspAsk,dspValid) VALUES "
                        "('%1','%2',%3,0,1)")
             .arg(id, ACode)
             .arg(AType));
    AddText(25, 1033, id, ACaption);
    Exec(QStringLiteral("INSERT INTO _Dsp2Object (dspo_dspID,dspoObjectID,dspoOrder,dspoValid) VALUES "
                        "('%1','%2',1,1)")
             .arg(id, AReportID));
}

// Decodes the stored bytes as UTF-8, so the result can be compared with the text given to
// AddReport; NULL reads as an empty string.
QString ReportsFixture::Layout(const QString& AReportID) {
    QVariant v;
    kv::DB()->QueryVariant(QStringLiteral("SELECT repTemplate FROM _Reports WHERE repID='%1'").arg(AReportID),
                           v);
    return QString::fromUtf8(v.toByteArray());
}

} // namespace kvtest
