// The chain in Open CASCADE's application framework: a function label per step, whose child 1 refers to the input
// real and whose child 2 holds the output real. Its graph of functions is either built explicitly as the chain is made
// ("ocaf-explicit") or derived afterwards from the functions' arguments ("ocaf-derived"). Saved and loaded in the
// binary format, in memory.
//
//     ocaf <steps> <rounds> <derive: 0 or 1>

#include "Peers.h"

#include <BinLDrivers.hxx>
#include <Standard_GUID.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_ListIteratorOfLabelList.hxx>
#include <TDF_Reference.hxx>
#include <TDataStd_Real.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>
#include <TFunction_Driver.hxx>
#include <TFunction_DriverTable.hxx>
#include <TFunction_GraphNode.hxx>
#include <TFunction_IFunction.hxx>
#include <TFunction_Iterator.hxx>
#include <TFunction_Logbook.hxx>
#include <TFunction_Scope.hxx>

#include <sstream>

namespace {

TDF_Label InputOf(const TDF_Label& function) {
    Handle(TDF_Reference) reference;
    function.FindChild(1).FindAttribute(TDF_Reference::GetID(), reference);
    return reference->Get();
}

double RealOf(const TDF_Label& label) {
    Handle(TDataStd_Real) real;
    label.FindAttribute(TDataStd_Real::GetID(), real);
    return real->Get();
}

/// The output is the input plus 1.
struct AddOne : TFunction_Driver {
    void Arguments(TDF_LabelList& arguments) const override { arguments.Append(InputOf(Label())); }
    void Results(TDF_LabelList& results) const override { results.Append(Label().FindChild(2)); }
    Standard_Integer Execute(Handle(TFunction_Logbook) &) const override {
        TDataStd_Real::Set(Label().FindChild(2), RealOf(InputOf(Label())) + 1);
        return 0;
    }
};

/// Runs every function in the iterator's order, without asking which are out of date.
void Recompute(const TDF_Label& main) {
    auto logbook = TFunction_Scope::Set(main)->GetLogbook();
    TFunction_Iterator functions;
    functions.SetUsageOfExecutionStatus(false);
    for (functions.Init(main); functions.More(); functions.Next())
        for (TDF_ListIteratorOfLabelList ready(functions.Current()); ready.More(); ready.Next())
            TFunction_IFunction(ready.Value()).GetDriver()->Execute(logbook);
}

/// The chain's functions, and in the explicit graph each one's link to the one before.
void BuildChain(const TDF_Label& main, const Standard_GUID& driver, int steps, bool derive, TDF_Label& first,
                TDF_Label& last) {
    first = last = main.FindChild(1);
    TDataStd_Real::Set(first, 0.);
    Handle(TFunction_GraphNode) previous;
    for (int i = 0; i < steps; ++i) {
        const TDF_Label function = main.FindChild(i + 2);
        TFunction_IFunction::NewFunction(function, driver);
        TDF_Reference::Set(function.FindChild(1), last);
        last = function.FindChild(2);
        TDataStd_Real::Set(last, 0.);
        if (!derive) {
            auto node = TFunction_IFunction(function).GetGraphNode();
            if (i > 0) {
                node->AddPrevious(previous->Label());
                previous->AddNext(function);
            }
            previous = node;
        }
    }
}

} // namespace

int main(int, char** arguments) {
    const int steps = std::atoi(arguments[1]), rounds = std::atoi(arguments[2]);
    const bool derive = std::atoi(arguments[3]);
    const Standard_GUID driver("11111111-2222-3333-4444-555555555555");
    TFunction_DriverTable::Get()->AddDriver(driver, new AddOne);
    Handle(TDocStd_Application) application = new TDocStd_Application;
    BinLDrivers::DefineFormat(application);
    Figures figures;
    for (int round = 0; round < rounds; ++round) {
        Handle(TDocStd_Document) document, loaded;
        application->NewDocument("BinLOcaf", document);
        const TDF_Label main = document->Main();
        const double heap = HeapInUse();
        TDF_Label first, last;
        figures.Add("build", Timed([&] { BuildChain(main, driver, steps, derive, first, last); }));
        if (derive)
            figures.Add("derive", Timed([&] { TFunction_IFunction::UpdateDependencies(main); }));
        figures.Add("bytes", HeapInUse() - heap);
        figures.Add("iterateOnly", Timed([&] {
                        int count = 0;
                        TFunction_Iterator functions;
                        functions.SetUsageOfExecutionStatus(false);
                        for (functions.Init(main); functions.More(); functions.Next())
                            count += functions.Current().Extent();
                        Check(count == steps, "count");
                    }));
        TDataStd_Real::Set(first, 9.);
        figures.Add("recompute", Timed([&] { Recompute(main); }));
        Check(RealOf(last) == steps + 9, "value");

        std::stringstream file;
        figures.Add("save", Timed([&] { Check(application->SaveAs(document, file) == PCDM_SS_OK, "save"); }));
        figures.Add("file", static_cast<double>(file.str().size()));
        figures.Add("load", Timed([&] { Check(application->Open(file, loaded) == PCDM_RS_OK, "load"); }));
        TDataStd_Real::Set(loaded->Main().FindChild(1), 1.);
        Recompute(loaded->Main());
        Check(RealOf(loaded->Main().FindChild(steps + 1).FindChild(2)) == steps + 1, "reloaded");
        application->Close(document);
        application->Close(loaded);
    }
    figures.Print(derive ? "ocaf-derived" : "ocaf-explicit", steps, 2. * steps);
}
