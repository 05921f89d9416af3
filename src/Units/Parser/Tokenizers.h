#pragma once

#include <vexadil/parser/Token.h>

#include <Main/Startup/ProcessWide.h>

/// What the library's own tokenizers learn of a whole text once, rather than at each number in it.
struct KZxTextMarks {
    explicit KZxTextMarks(const std::wstring& text);

    /// Where the last minute or foot mark stands; `npos` for none. No number after it can be in degrees and minutes.
    std::size_t lastFootMark = std::wstring::npos;
};

/// The rooms of deleted tokens, which the next tokens take: every parse makes and deletes a token for each word and
/// sign. Under the address sanitizer every token has a block of its own, so that a use after its deletion shows.
class KZxTokenRooms {
public:
#ifdef VEXADIL_SANITIZE
    static constexpr int kMaxRooms = 0;
#else
    static constexpr int kMaxRooms = 256;
#endif

    KZxTokenRooms() = default;
    KZxTokenRooms(const KZxTokenRooms&) = delete;
    KZxTokenRooms& operator=(const KZxTokenRooms&) = delete;
    ~KZxTokenRooms();

    /// Null when there is none.
    void* Take();
    /// False when enough are kept.
    bool Keep(void* room);

private:
    struct Room {
        Room* next = nullptr;
    };
    static_assert(sizeof(Room) <= sizeof(KZxExprToken));

    Room* m_first = nullptr;
    int m_count = 0;
};

/// The rooms of deleted tokens, the tokenizer list, and after it the library's own five in the order that settles ties.
struct KZxTokenizers {
    using Rooms = KZxProcessWide<KZxTokenRooms>;
    using List = KZxProcessWide<std::list<KZxExprTokenizer*>>;

    /// The tokens that these five, alone on the list, give at the position, which moves past them: what asking each
    /// of them and then the one that takes most gives, with each number and name read once. Null when none takes
    /// anything.
    static KZxExprToken* TakeOwn(const std::wstring& text, int& position, const KZxTextMarks& marks);

    /// Made first and destroyed last, so that a token deleted after them goes back to the heap.
    Rooms m_sTokenRooms;
    List m_sTokenizerList;
    KZxExprTokenizerDecimal m_sTokenizerDecimal;
    KZxExprTokenizerFractional m_sTokenizerFractional;
    KZxExprTokenizerArchitect m_sTokenizerArchitect;
    KZxExprTokenizerDegMinSec m_sTokenizerDegMinSec;
    KZxExprTokenizerNFUC m_sTokenizerNFUC;
};
