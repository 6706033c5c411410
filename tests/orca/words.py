"""The application's own words in one language, as the scenario and the checker look for them."""

import json


def translator(source, language):
    """tr(english) as the window shows it in `language`: its translation file's text, else the English."""
    texts = {}
    if language != "en":
        texts = json.loads((source / "assets" / "l10n" / f"{language}.json").read_text(encoding="utf-8"))
    return lambda english: texts.get(english, english)
