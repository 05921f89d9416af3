// A small host: it models a bracket, edits it, and takes it to a file and back.
//
//     vexadil_example [name=equation]...

#include "Part.h"

#include <vexadil/Library.h>

#include <Hqx/String.h>

#include <cstdio>
#include <memory>

namespace {

std::string Narrow(const std::wstring& text) {
    return Hqx::MakeNarrowString(text);
}

void Describe(Part& part) {
    // Order matters: an equation may use only names added before it, as `Parse` refuses unknown
    // ones. The width is 63.5 mm, which makes the height 31.75 + 10 = 41.75 mm.
    part.Add(L"width", L"mm", L"2 1/2\"");
    part.Add(L"height", L"mm", L"width / 2 + 1 cm");
    part.Add(L"plate", L"mm", L"4");
    part.Add(L"slope", L"deg", L"22°30'");
    part.Add(L"rise", L"mm", L"height * tan(slope)");
    part.Add(L"bore", L"mm", L"width / 4");
    part.Add(L"mass", L"g", L"width * height * plate * 7850 kg/m^3");
    part.SetHoleFit(L"bore", L"H7");
}

void Print(const Part& part) {
    for (const YlmRef<KZxReal>& parameter : part.Parameters()) {
        // An unhealthy parameter has no valid result, so its number is not shown.
        const std::wstring value = parameter->IsHealthy() ? part.Format(*parameter, parameter->GetValue()) : L"failed";
        std::printf("  %-7s %-42s %11s\n", Narrow(parameter->GetName()).c_str(),
                    Narrow(part.EquationOf(*parameter)).c_str(), Narrow(value).c_str());
    }
    KZxReal& bore = part.Parameter(L"bore");
    std::printf("  bore H7: %s to %s\n\n", Narrow(part.Format(bore, bore.GetMinValue())).c_str(),
                Narrow(part.Format(bore, bore.GetMaxValue())).c_str());
}

void Apply(Part& part, const std::string& edit) {
    // Only the first equals sign splits the text: "width=80 mm" gives "width" and "80 mm". Spaces
    // are kept, so one before the sign becomes part of the name.
    const std::size_t equals = edit.find('=');
    if (equals == std::string::npos)
        throw Refusal("expected name=equation, not \"" + edit + '"');
    part.Edit(Hqx::MakeWideString(edit.substr(0, equals)), Hqx::MakeWideString(edit.substr(equals + 1)));
    std::printf("%s recomputed:", edit.c_str());
    // For a new width this lists width and what follows from it, but not plate or slope, which do
    // not depend on it.
    for (const std::wstring& name : part.Recompute())
        std::printf(" %s", Narrow(name).c_str());
    std::printf("\n");
}

YlmBytes ThroughAFile(const YlmBytes& bytes) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    YlmBytes read(bytes.size());
    // The order of the tests counts: the null check guards the calls after it, and C requires a
    // reposition between writing and reading the same stream.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fseek(file.get(), 0, SEEK_SET) != 0 || std::fread(read.data(), 1, read.size(), file.get()) != read.size())
        throw std::runtime_error("cannot use a temporary file");
    return read;
}

int Run(const std::vector<std::string>& edits) {
    Part part;
    Describe(part);
    Print(part);

    int status = 0;
    for (const std::string& edit : edits) {
        // A refused edit is reported and the next one still runs, but the status stays 1. Other
        // exceptions go on to `main`, which returns 2.
        try {
            Apply(part, edit);
        } catch (const Refusal& refusal) {
            std::printf("Refused: %s\n", refusal.what());
            status = 1;
        }
    }
    Print(part);

    // Nothing is recomputed after loading, so the mass printed is the stored one. With a width of
    // 80 mm it is 80 * 50 * 4 mm^3 at 7850 kg/m^3, or 125.6 g.
    const Part loaded(ThroughAFile(part.Save()));
    KZxReal& mass = loaded.Parameter(L"mass");
    std::printf("Saved and loaded again: %zu parameters, mass %s\n", loaded.Parameters().size(),
                Narrow(loaded.Format(mass, mass.GetValue())).c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Declared before the `try`, so it outlives the parts made in `Run`.
    const Os::LibraryScope vexadil(DllMain);
    if (!vexadil.IsAttached()) {
        std::fputs("Vexadil's message tables are missing.\n", stderr);
        return 2;
    }
    try {
        return Run(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                            : std::vector<std::string>{"width=80 mm"});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
