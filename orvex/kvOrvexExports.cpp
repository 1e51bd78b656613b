// The C exports of libOrvex.so. Each one guards its arguments: a call without a
// state, an index out of range or a null text does nothing and answers 0.
#include "orvex/kvThinDll.h"
#include "orvex/Orvex.h"

#include <mutex>

namespace orvex {
// Declared here because kvThinDll.h does not do so; the signature must match the definition in
// kvThinDll.cpp.
void SetHostDialogs(const OrvexDialogs* dialogs);
}

namespace {

// Taken by kvInitVar and kvDeInitVar only. The other exports read g_state without it, so the host
// must not run them at the same time as those two.
std::mutex g_stateMutex;
std::unique_ptr<orvex::TkvThinDll> g_state;

// The pointer leads into the state's list and is valid until the next kvRegisterAppDir or
// kvDeInitVar.
orvex::TkvDbInfo* Entry(int32_t index) {
    if (!g_state || index < 0 || index >= g_state->Count()) return nullptr;
    return &g_state->Database(index);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void kvSetHostDialogs(const OrvexDialogs* dialogs) {
    orvex::SetHostDialogs(dialogs);
}

__attribute__((visibility("default"))) uint8_t kvInitVar(void) {
    std::lock_guard<std::mutex> lock(g_stateMutex);
    // Used as it stands when this process already has a state; Create sets its own text when the
    // lock cannot be taken.
    QString message = QStringLiteral("Průvodce aktualizací je již spuštěn.\nNení povolen běh více instancí.");
    if (!g_state)
        g_state = orvex::TkvThinDll::Create(&message);
    else {
        orvex::ShowInformation(message); // the existing state stays as it is
        return 0;
    }
    if (!g_state) {
        orvex::ShowInformation(message);
        return 0;
    }
    return 1;
}

__attribute__((visibility("default"))) uint8_t kvRegisterAppDir(const char* folder, uint32_t updateNo) {
    if (!g_state || !folder) return 0;
    QString message;
    // Only the low 16 bits of the number count: 65541 is taken as 5.
    const bool ok = g_state->RegisterAppDir(QString::fromUtf8(folder), quint16(updateNo & 0xffff), &message);
    // An installation without a usable database entry answers 0 with no message, so no box appears
    // then.
    if (!message.isEmpty()) orvex::ShowInformation(message);
    return ok ? 1 : 0;
}

__attribute__((visibility("default"))) int32_t kvGetDBCount(void) {
    return g_state ? g_state->Count() : 0;
}

__attribute__((visibility("default"))) const char* kvGetDBName(int32_t index) {
    orvex::TkvDbInfo* db = Entry(index);
    // The text belongs to the entry: the host must copy it if it needs it longer, and must not
    // free it.
    return db ? db->DisplayNameUtf8.constData() : "";
}

__attribute__((visibility("default"))) uint8_t kvGetDBIsSelected(int32_t index) {
    orvex::TkvDbInfo* db = Entry(index);
    return db && db->Selected ? 1 : 0;
}

__attribute__((visibility("default"))) void kvSetDBIsSelected(int32_t index, uint32_t selected) {
    // Only the low byte counts, so 256 deselects.
    if (orvex::TkvDbInfo* db = Entry(index)) db->Selected = (selected & 0xff) != 0;
}

__attribute__((visibility("default"))) void
kvMergeDb(const OrvexMainWindow* mainWindow, const OrvexProgressBar* progressBar, const OrvexLogView* logView,
          int32_t reserved, int32_t targetKind, const char* packageFolder, uint32_t updateNo) {
    if (!g_state || !packageFolder) return;
    g_state->StartMerge(mainWindow, progressBar, logView, reserved, targetKind,
                        QString::fromUtf8(packageFolder), quint16(updateNo & 0xffff));
}

// Answers 1 when nothing is running. A confirmed question merely requests the abort and still
// answers 0, because the worker goes on until it notices the flag.
__attribute__((visibility("default"))) uint8_t kvDoUserAbort(uint32_t ask) {
    if (!g_state) return 1;
    QString question, information;
    if (g_state->DoUserAbort((ask & 0xff) != 0, &question, &information)) return 1;
    if (!question.isEmpty() && orvex::AskQuestion(question)) g_state->RequestAbort();
    if (!information.isEmpty()) orvex::ShowInformation(information);
    return 0;
}

__attribute__((visibility("default"))) uint8_t kvGetDBFailed(int32_t index) {
    orvex::TkvDbInfo* db = Entry(index);
    return db && db->Failed ? 1 : 0;
}

__attribute__((visibility("default"))) void WriteUpdateNo(void) {
    if (g_state) g_state->WriteUpdateNo();
}

__attribute__((visibility("default"))) void kvClearAppDir(uint32_t keep) {
    if (g_state) g_state->ClearAppDir((keep & 0xff) != 0);
}

__attribute__((visibility("default"))) void kvDeInitVar(void) {
    std::lock_guard<std::mutex> lock(g_stateMutex);
    // Destroying the state joins the worker, so this blocks until a running merge ends, and the
    // host's callbacks can still be called meanwhile.
    g_state.reset();
}

} // extern "C"
