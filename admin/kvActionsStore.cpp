/*
 * Reads, checks, writes and deletes rows of _Actions, and turns keys and image files into the form
 * they are stored in. Load returns the valid rows for the form; Save and Delete each do their
 * writing inside one RunInTransaction call whose function returns false as soon as a step fails.
 * The number 6 marks the texts and rights that belong to actions and must be the same in every
 * statement. Delete may only mark a row invalid, which is why Load and the duplicate test look at
 * actValid.
 */
#include "admin/kvActionsStore.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QBuffer>
#include <QImage>
#include <QKeySequence>
#include <QRegularExpression>

namespace kv {

namespace {

const QString kActionsParentRight = QStringLiteral("75AEDEE606594216BBB042B0F1C4583D");

QString Q(const QVariant& AValue) {
    return VarToQuotedSQL(AValue);
}

// Drops the result of ExecSQL. Delete does not use this helper: it passes false as the last
// argument and tests each result itself.
void Exec(const QString& ASql) {
    DB()->ExecSQL(ASql, false, true);
}

// With the confirmation setting off there is no question and the answer counts as yes. Otherwise
// anything but Yes means no.
bool Confirmed() {
    if (!DB()->GetConfirmDelete()) return true;
    return Prompt(QStringLiteral("Do you want to delete this record?"), mtConfirmation, {mbYes, mbNo},
                  mbNo) == mrYes;
}

} // namespace

bool TkvActionsStore::IsValidName(const QString& AName) {
    // The first class needs one character, so an empty name fails. "_open2" passes, while "2open",
    // "open-file" and names with accented letters do not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(AName).hasMatch();
}

// The total is 26 letters with Ctrl, 26 with Ctrl+Alt, 4 times 12 function keys and 8 Insert,
// Delete and Backspace combinations: 26 + 26 + 48 + 8 = 108.
QStringList TkvActionsStore::HotKeyChoices() {
    QList<QKeyCombination> keys;
    for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter)
        keys << QKeyCombination(Qt::ControlModifier, Qt::Key(letter));
    for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter)
        keys << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key(letter));
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)})
        for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
            keys << QKeyCombination(modifiers, Qt::Key(f));
    keys << QKeyCombination(Qt::Key_Insert) << QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)
         << QKeyCombination(Qt::ControlModifier, Qt::Key_Insert) << QKeyCombination(Qt::Key_Delete)
         << QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete)
         << QKeyCombination(Qt::ControlModifier, Qt::Key_Delete)
         << QKeyCombination(Qt::AltModifier, Qt::Key_Backspace)
         << QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Backspace);
    // PortableText gives the same text whatever the platform or the interface language, for
    // instance "Ctrl+Alt+A", so a stored shortcut can be matched and parsed anywhere.
    QStringList texts;
    for (const QKeyCombination& key : keys)
        texts << QKeySequence(key).toString(QKeySequence::PortableText);
    return texts;
}

QString TkvActionsStore::HotKeyText(int AKey, Qt::KeyboardModifiers AModifiers) {
    // The keypad flag is dropped here, so Ctrl with 5 on the keypad gives the same "Ctrl+5" as the
    // main key.
    const Qt::KeyboardModifiers held =
        AModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (AKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_unknown:
        return QString();
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        // Unmodified, these keys keep their editing and moving role. With a modifier they go on to
        // the conversion, as in "Alt+Backspace". Insert is not in the list, so it is a shortcut on
        // its own.
        if (held == Qt::NoModifier) return QString();
        break;
    default:
        break;
    }
    return QKeySequence(QKeyCombination(held, Qt::Key(AKey))).toString(QKeySequence::PortableText);
}

// AGroups must hold at least one group, since an empty list would give "IN ()", which is not valid
// SQL. The joins are inner ones, so an action without a text in the user's language or without an
// object group is not returned.
QList<TkvActionRow> TkvActionsStore::Load(const QList<int>& AGroups) {
    QStringList groups;
    for (int group : AGroups)
        groups << QString::number(group);
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(
            QStringLiteral("SELECT A.*,L.*,G.otgName FROM [_Actions] A INNER JOIN [_LangText] L ON "
                           "A.actID=L.lntObjectID INNER JOIN _ObjectGroup G ON A.act_otgID=G.otgID WHERE "
                           "L.lnt_obtID=6 AND L.lnt_lngID=%d AND A.actGroup IN (%s) AND actValid<>0 ORDER BY "
                           "A.actName"),
            {App()->GetLangID(), groups.join(QLatin1Char(','))}),
        false, true));
    ds->open();
    QList<TkvActionRow> rows;
    const auto text = [&](const char* AName) {
        return ds->fieldByName(QString::fromLatin1(AName)).asString();
    };
    for (; !ds->eof(); ds->next()) {
        TkvActionRow row;
        // Padding blanks would make the id differ from the one the form looks for when it restores
        // the focus.
        row.ID = text("actID").trimmed();
        row.Name = text("actName");
        row.Caption = text("lntShortText");
        row.Hint = text("lntLongText");
        row.Group = ds->fieldByName(QStringLiteral("actGroup")).asInteger();
        row.Type = ds->fieldByName(QStringLiteral("actType")).asInteger();
        row.ExtInfo = text("actExtInfo");
        row.HotKey = text("actHotKey");
        row.Icon = ds->fieldByName(QStringLiteral("actIcon16")).asBytes();
        row.Favorities = ds->fieldByName(QStringLiteral("actFavorities")).asBoolean();
        row.System = ds->fieldByName(QStringLiteral("actSystem")).asBoolean();
        row.Owner = text("otgName");
        row.LastUpdated = text("actLastUpdated");
        rows << row;
    }
    return rows;
}

QByteArray TkvActionsStore::IconFromFile(const QString& AFileName) {
    QImage image(AFileName);
    if (image.isNull()) return {};
    // The proportions are kept: 64 by 32 pixels become 16 by 8, and 10 by 20 become 8 by 16.
    // Smaller pictures are not enlarged.
    if (image.width() > 16 || image.height() > 16)
        image = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Checks the name before anything is written, then stores the action, its texts and, for a new
// one, its right.
void TkvActionsStore::Save(TkvActionRow& ARow) {
    if (ARow.Name.isEmpty() || !IsValidName(ARow.Name))
        throw kvp::Exception(QStringLiteral("Invalid Action name!"));
    const bool isNew = ARow.ID.isEmpty();
    // A new action gets its id before the duplicate test, so one query serves both cases: it
    // excludes the action's own row and, for a new id, excludes nothing.
    const QString id = isNew ? GuidWithoutDashes() : ARow.ID;
    // Any count above zero reads as true. Letter case is ignored, so "Open" and "OPEN" collide,
    // while a row marked invalid does not block its name.
    if (DB()->QueryBoolean(Format(QStringLiteral("SELECT COUNT(*) FROM _Actions WHERE actValid<>0 AND "
                                                 "UPPER(actName)=UPPER(%s) AND actID<>%s"),
                                  {Q(ARow.Name), Q(id)})))
        throw kvp::Exception(QStringLiteral("Duplicated Action name!"));
    // The flag is sticky: an action moved from group 3 to group 2 stays a system action because
    // its row already carries it.
    const bool system = ARow.Group == 3 || ARow.System;
    // The arguments must follow the order of the placeholders. Empty texts become NULL, and the
    // icon is written as a binary literal, so bytes 89 50 give 0x8950.
    const QString sets = Format(
        QStringLiteral(
            "actName=%s,actGroup=%d,actType=%d,actExtInfo=%s,actHotKey=%s,actFavorities=%d,actSystem=%d,"
            "actIcon16=%s,actValid=1,actLastUpdated=GETDATE()"),
        {Q(ARow.Name), ARow.Group, ARow.Type,
         ARow.ExtInfo.isEmpty() ? QStringLiteral("NULL") : Q(ARow.ExtInfo),
         ARow.HotKey.isEmpty() ? QStringLiteral("NULL") : Q(ARow.HotKey), ARow.Favorities ? 1 : 0,
         system ? 1 : 0,
         ARow.Icon.isEmpty() ? QStringLiteral("NULL")
                             : QStringLiteral("0x") + QString::fromLatin1(ARow.Icon.toHex())});
    // The row, its texts and (for a new action) its right stand or fall together: an action is
    // never left without the right that guards it.
    const bool written = DB()->RunInTransaction([&] {
        // The insert sets only the id, the owner group and the valid flag. The update below then
        // fills in the rest for new and existing actions alike.
        if (isNew)
            Exec(Format(QStringLiteral("INSERT INTO [_Actions] (actID,act_otgID,actValid) VALUES (%s,%s,1)"),
                        {Q(id), Q(App()->GetUserObjectGroup())}));
        Exec(Format(QStringLiteral("UPDATE [_Actions] SET %s WHERE actID=%s"), {sets, Q(id)}));
        if (!DB()->SaveLangText(QStringLiteral("6"), id, App()->GetLangID(), QString(), ARow.Caption,
                                ARow.Hint))
            return false;
        // An existing action got its right when it was first saved, so only a new one adds it.
        return !isNew ||
               DB()->AddRightObject(GuidWithoutDashes(), kActionsParentRight, QStringLiteral("6"), id, false);
    });
    if (!written) throw kvp::Abort();
    // The caller's row changes only after everything was written. After a failure it still has no
    // id, so the next attempt is an insert again.
    ARow.ID = id;
    ARow.System = system;
}

bool TkvActionsStore::Delete(const QString& AID) {
    // Tested before the question, so the user is not asked to confirm a delete that would be
    // refused anyway.
    if (DB()->QueryBoolean(
            Format(QStringLiteral("SELECT actSystem FROM [_Actions] WHERE actID=%s"), {Q(AID)}))) {
        Prompt(QStringLiteral("This is a system value. It cannot be deleted."), mtInformation, {mbOK});
        return false;
    }
    if (!Confirmed()) return false;
    // Read once, so that the statements below agree on either removing the rows or marking them
    // invalid.
    const bool physical = DB()->GetPhysicalDelete();
    return DB()->RunInTransaction([&] {
        // A submenu's own entries go; entries placed below them stay behind, shown nowhere.
        if (!DB()->ExecSQL(
                physical ? Format(QStringLiteral("DELETE FROM _ActionStruct WHERE acs_actID=%s"), {Q(AID)})
                         : Format(QStringLiteral("UPDATE _ActionStruct SET acsValid=0, "
                                                 "acsLastUpdated=GETDATE() WHERE acs_actID=%s"),
                                  {Q(AID)}),
                false, false))
            return false;
        if (!DB()->ExecSQL(
                physical ? Format(QStringLiteral("DELETE FROM [_Actions] WHERE actID=%s"), {Q(AID)})
                         : Format(QStringLiteral("UPDATE [_Actions] SET actValid=0,actLastUpdated=GETDATE() "
                                                 "WHERE actID=%s"),
                                  {Q(AID)}),
                false, false))
            return false;
        // Texts go only with a physical delete. A row that is merely marked invalid keeps them,
        // and Load no longer finds them because it asks for valid actions.
        if (physical && !DB()->ExecSQL(Format(QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=6 AND "
                                                             "lntObjectID=%s"),
                                              {Q(AID)}),
                                       false, false))
            return false;
        QString right;
        DB()->QueryString(Format(QStringLiteral("SELECT rigID FROM [_RightObjects] WHERE rig_obtID=%s AND "
                                                "rigObjectID=%s AND rigValid <> 0"),
                                 {QStringLiteral("6"), Q(AID)}),
                          right);
        // An action without a valid right is still deleted; only a right that was found has to be
        // removed successfully.
        return right.trimmed().isEmpty() || DB()->DeleteRightObject(right.trimmed());
    });
}

} // namespace kv
