/*
 * Builds the service with AskFileName as its file dialog, keeps the list of parameter providers
 * and runs downloads through TkvDownLoadURL.
 */
#include "core/services/kvToolsImpl.h"

#include "core/services/kvPrompter.h"
#include "core/services/kvWeb.h"

namespace kv {

TkvToolsImpl::TkvToolsImpl() : PromptFile(AskFileName) {}

void TkvToolsImpl::RegisterParamProvider(IkvSqlParamProvider* AProvider) {
    // The pointer is not owned, so a provider must unregister before it is destroyed. One
    // registered twice must unregister twice.
    ParamProviders.append(AProvider);
}

void TkvToolsImpl::UnregisterParamProvider(IkvSqlParamProvider* AProvider) {
    ParamProviders.removeOne(AProvider);
}

bool TkvToolsImpl::DownloadURL(const QString& AURL, const QString& AFileName,
                               const TkvDownloadProgressEvent& AOnProgress) {
    TkvDownLoadURL download;
    download.URL = AURL;
    download.Filename = AFileName;
    download.OnDownloadProgress = AOnProgress;
    return download.Execute();
}

} // namespace kv
