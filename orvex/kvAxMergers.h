#pragma once
// The class-level entries of the mergers, in the order the merge context runs them.
namespace orvex {

class TkvAxInterface;

struct TkvAxExpForms {
    static void Run(TkvAxInterface& context);
};
struct TkvAxExpContns {
    static void Run(TkvAxInterface& context);
};
struct TkvAxExpDataSets {
    static void Run(TkvAxInterface& context);
};
struct TkvAxExpReports {
    static void Run(TkvAxInterface& context);
};
struct TkvAxExpActions {
    static void RunAll(TkvAxInterface& context);
    static void RunSelected(TkvAxInterface& context);
};
struct TkvAxExpEntity {
    static void Run(TkvAxInterface& context);
};
struct TkvAxExpOtherRun {
    static void RunAll(TkvAxInterface& context);
    static void RunCleanup(TkvAxInterface& context);
};
struct TkvAxExpRightsRun {
    static void RunCorrection(TkvAxInterface& context);
};

} // namespace orvex
