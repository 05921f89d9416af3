// Attaches the library, then takes an object of a class of its own through a stream and back.

#include <vexadil/Library.h>

#include <Ylm/Meta.h>
#include <Ylm/Persistence.h>
#include <Ylm/Segment.h>

#include <cstdio>

class Plate : public YlmIDed {
    YLM_DECLARE_CLASS(Plate, YlmIDed)

    void Save(YlmStream& stream) const {
        SaveBaseOnly(this, stream);
        stream.Write(width);
    }
    void Load(YlmStream& stream) {
        LoadBaseOnly(this, stream);
        stream.Read(width);
    }

    double width = 0.0;
};
YLM_REGISTER_CLASS(Plate, HqxGUID("0F6C2B7E-51D4-4A39-8E02-7C93A1B6D548"), 0, kYlmConcreteClass);

int main() {
    const Os::LibraryScope vexadil(DllMain);
    if (!vexadil.IsAttached())
        return 1;

    YlmSegment original(L"Part");
    Ylm::New<Plate>(&original)->width = 12.5;
    YlmSegment loaded(L"Part");
    Ylm::LoadSegment(loaded, Ylm::SaveSegment(original));
    std::printf("The loaded plate is %g wide.\n", loaded.First<Plate>()->width);
}
