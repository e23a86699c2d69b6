// "template_settings.plf" and "prefix_settings.plf": a read either fails and leaves the list as
// when the file is missing, or loads a list that survives being written and read again.
#include "FuzzSupport.h"

#include "entry/IdTemplates.h"
#include "files/LineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TypedEntryList list;
    list.setOn(true);
    list.setCurrentText(QStringLiteral("before"));
    list.leaveBox();
    if (!IdTemplates::readListBytes(fuzzBytes(data, size), &list)) {
        FUZZ_REQUIRE(!list.isOn() && list.entries().isEmpty() && list.currentIndex() == -1);
        return 0;
    }
    FUZZ_REQUIRE(list.currentIndex() < list.entries().size());
    QByteArray written;
    for (const QString& value : list.toFileValues())
        written += LineFile::encodeValue(value).toUtf8() + "\r\n";
    TypedEntryList again;
    FUZZ_REQUIRE(IdTemplates::readListBytes(written, &again));
    FUZZ_REQUIRE(again.isOn() == list.isOn() && again.entries() == list.entries() &&
                 again.currentIndex() == list.currentIndex());
    (void)IdTemplates::matchesTemplate(QStringLiteral("985.120000123A"), list.currentText());
    return 0;
}
