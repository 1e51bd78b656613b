/* The C interface of libOrvex.so, the metadata merge library, for update wizards.
 *
 * Calling order: kvInitVar; kvRegisterAppDir (may be repeated); kvGetDBCount,
 * kvGetDBName, kvGetDBIsSelected, kvSetDBIsSelected; kvMergeDb; kvDoUserAbort at
 * any time; kvGetDBFailed after a run; WriteUpdateNo; kvClearAppDir; kvDeInitVar.
 *
 * The three window handles of kvMergeDb are, on Linux, pointers to small tables of
 * host callbacks. The library calls them from its worker thread, one call at a
 * time; a host that draws must hand the values over to its own thread. Texts are
 * UTF-8. A run has ended when the main window is enabled again and kvDoUserAbort
 * answers 1.
 *
 * Databases: a DB.ini entry whose Host is "embedded", "file:<path>" or ":memory:"
 * names the program's embedded engine; any other host a SQL Server (kind 0).
 * Oracle (kind 1) and Jet files (kind 3) cannot be updated here and fail with a
 * clear log line. */
#ifndef ORVEX_H
#define ORVEX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvexMainWindow {
    void* context;
    void (*setEnabled)(void* context, int enabled);
} OrvexMainWindow;

typedef struct OrvexProgressBar {
    void* context;
    /* 0..65535, or -1 when the phase has no steps. */
    void (*setPosition)(void* context, int position);
} OrvexProgressBar;

typedef struct OrvexLogView {
    void* context;
    void (*appendLine)(void* context, const char* line);
} OrvexLogView;

/* Message boxes of the library: information boxes and Yes/No questions (return
 * non-zero for Yes). Without them, information goes to standard error and
 * questions are answered Yes. Set before kvInitVar; called on the caller's thread. */
typedef struct OrvexDialogs {
    void* context;
    void (*information)(void* context, const char* text);
    int (*question)(void* context, const char* text);
} OrvexDialogs;

void kvSetHostDialogs(const OrvexDialogs* dialogs);

uint8_t kvInitVar(void);
uint8_t kvRegisterAppDir(const char* folder, uint32_t updateNo);
int32_t kvGetDBCount(void);
const char* kvGetDBName(int32_t index);
uint8_t kvGetDBIsSelected(int32_t index);
void kvSetDBIsSelected(int32_t index, uint32_t selected);
void kvMergeDb(const OrvexMainWindow* mainWindow, const OrvexProgressBar* progressBar,
               const OrvexLogView* logView, int32_t reserved, int32_t targetKind, const char* packageFolder,
               uint32_t updateNo);
uint8_t kvDoUserAbort(uint32_t ask);
/* 1 when the database's merge failed in the last run (rolled back, number kept). */
uint8_t kvGetDBFailed(int32_t index);
void WriteUpdateNo(void);
void kvClearAppDir(uint32_t keep);
void kvDeInitVar(void);

#ifdef __cplusplus
}
#endif

#endif
