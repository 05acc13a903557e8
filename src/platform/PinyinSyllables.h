#pragma once

// The syllable list and the layout of the reading table. Plain C++ on purpose: the build-time
// table generator includes this header too, so the numbering exists in one place only.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// Readings are stored as 1-based numbers into this list; 0 means "no reading".
// The first 393 entries are the Putonghua syllables in alphabetical order, without the
// ü-syllables after l and n (lü, lüe, nü, nüe). Entry 394 is empty. The tail holds readings
// that were added later; it stays appended so that existing numbers never move.
inline constexpr std::array<std::string_view, 405> kPinyinSyllables = {
    "a", "ai", "an", "ang", "ao",
    "ba", "bai", "ban", "bang", "bao", "bei", "ben", "beng", "bi", "bian", "biao", "bie", "bin",
    "bing", "bo", "bu",
    "ca", "cai", "can", "cang", "cao", "ce", "ceng", "cha", "chai", "chan", "chang", "chao", "che",
    "chen", "cheng", "chi", "chong", "chou", "chu", "chuai", "chuan", "chuang", "chui", "chun",
    "chuo", "ci", "cong", "cou", "cu", "cuan", "cui", "cun", "cuo",
    "da", "dai", "dan", "dang", "dao", "de", "deng", "di", "dian", "diao", "die", "ding", "diu",
    "dong", "dou", "du", "duan", "dui", "dun", "duo",
    "e", "en", "er",
    "fa", "fan", "fang", "fei", "fen", "feng", "fo", "fou", "fu",
    "ga", "gai", "gan", "gang", "gao", "ge", "gei", "gen", "geng", "gong", "gou", "gu", "gua",
    "guai", "guan", "guang", "gui", "gun", "guo",
    "ha", "hai", "han", "hang", "hao", "he", "hei", "hen", "heng", "hong", "hou", "hu", "hua",
    "huai", "huan", "huang", "hui", "hun", "huo",
    "ji", "jia", "jian", "jiang", "jiao", "jie", "jin", "jing", "jiong", "jiu", "ju", "juan", "jue",
    "jun",
    "ka", "kai", "kan", "kang", "kao", "ke", "ken", "keng", "kong", "kou", "ku", "kua", "kuai",
    "kuan", "kuang", "kui", "kun", "kuo",
    "la", "lai", "lan", "lang", "lao", "le", "lei", "leng", "li", "lia", "lian", "liang", "liao",
    "lie", "lin", "ling", "liu", "long", "lou", "lu", "luan", "lun", "luo",
    "ma", "mai", "man", "mang", "mao", "me", "mei", "men", "meng", "mi", "mian", "miao", "mie",
    "min", "ming", "miu", "mo", "mou", "mu",
    "na", "nai", "nan", "nang", "nao", "ne", "nei", "nen", "neng", "ni", "nian", "niang", "niao",
    "nie", "nin", "ning", "niu", "nong", "nu", "nuan", "nuo",
    "o", "ou",
    "pa", "pai", "pan", "pang", "pao", "pei", "pen", "peng", "pi", "pian", "piao", "pie", "pin",
    "ping", "po", "pou", "pu",
    "qi", "qia", "qian", "qiang", "qiao", "qie", "qin", "qing", "qiong", "qiu", "qu", "quan", "que",
    "qun",
    "ran", "rang", "rao", "re", "ren", "reng", "ri", "rong", "rou", "ru", "ruan", "rui", "run",
    "ruo",
    "sa", "sai", "san", "sang", "sao", "se", "sen", "seng", "sha", "shai", "shan", "shang", "shao",
    "she", "shen", "sheng", "shi", "shou", "shu", "shua", "shuai", "shuan", "shuang", "shui",
    "shun", "shuo", "si", "song", "sou", "su", "suan", "sui", "sun", "suo",
    "ta", "tai", "tan", "tang", "tao", "te", "teng", "ti", "tian", "tiao", "tie", "ting", "tong",
    "tou", "tu", "tuan", "tui", "tun", "tuo",
    "wa", "wai", "wan", "wang", "wei", "wen", "weng", "wo", "wu",
    "xi", "xia", "xian", "xiang", "xiao", "xie", "xin", "xing", "xiong", "xiu", "xu", "xuan", "xue",
    "xun",
    "ya", "yan", "yang", "yao", "ye", "yi", "yin", "ying", "yo", "yong", "you", "yu", "yuan", "yue",
    "yun",
    "za", "zai", "zan", "zang", "zao", "ze", "zei", "zen", "zeng", "zha", "zhai", "zhan", "zhang",
    "zhao", "zhe", "zhen", "zheng", "zhi", "zhong", "zhou", "zhu", "zhua", "zhuai", "zhuan",
    "zhuang", "zhui", "zhun", "zhuo", "zi", "zong", "zou", "zu", "zuan", "zui", "zun", "zuo",
    "",
    "ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv",
};

inline constexpr std::size_t kStandardSyllableCount = 393;

static_assert(kPinyinSyllables[kStandardSyllableCount - 1] == "zuo");
static_assert(kPinyinSyllables[kStandardSyllableCount].empty());
static_assert(std::is_sorted(kPinyinSyllables.begin(),
                             kPinyinSyllables.begin() + kStandardSyllableCount));
static_assert(std::adjacent_find(kPinyinSyllables.begin(),
                                 kPinyinSyllables.begin() + kStandardSyllableCount)
              == kPinyinSyllables.begin() + kStandardSyllableCount);
static_assert(std::all_of(kPinyinSyllables.begin(), kPinyinSyllables.end(),
                          [](std::string_view s) { return s.size() <= 6; }));

// One entry per double-byte GBK code: lead byte 0x81..0xFE, trail byte 0x40..0xFE.
inline constexpr int kPinyinLeadFirst = 0x81;
inline constexpr int kPinyinLeadLast = 0xFE;
inline constexpr int kPinyinTrailFirst = 0x40;
inline constexpr int kPinyinTrailLast = 0xFE;
inline constexpr int kPinyinRowSize = kPinyinTrailLast - kPinyinTrailFirst + 1;
inline constexpr int kPinyinTableSize = (kPinyinLeadLast - kPinyinLeadFirst + 1) * kPinyinRowSize;
static_assert(kPinyinTableSize == 24066);

// Index of a code in the reading table, or -1 when the bytes fall outside it.
constexpr int PinyinTableIndex(int lead, int trail)
{
    if (lead < kPinyinLeadFirst || lead > kPinyinLeadLast || trail < kPinyinTrailFirst
        || trail > kPinyinTrailLast)
        return -1;
    return (lead - kPinyinLeadFirst) * kPinyinRowSize + (trail - kPinyinTrailFirst);
}

// Generated at build time from ICU's Han-Latin transliteration (tools/pinyin).
extern const unsigned short kPinyinReadings[kPinyinTableSize];
