// A language file as the Language menu applies it, then every text read back as the window
// and the messages fetch them.

#include "harnesses.h"
#include "fuzz_support.h"
#include "i18n/ui_texts.h"

namespace glintra::fuzz {

int fuzzLanguage(const uint8_t *data, size_t size)
{
    UiTexts texts;
    texts.applyLanguageFile(inputBytes(data, size));
    qsizetype length = 0;
    for (int n = 0; n < UiTexts::Count; ++n)
        length += texts(n).size();
    (void)length;
    return 0;
}

} // namespace glintra::fuzz
