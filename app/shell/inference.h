// Forward inference over the document's knowledge base: one pass of the rules
// over the working memory, the conclusions listed in the report buffer.
#pragma once

// Tries every rule of Document.rules once, in list order: a rule whose
// premises each match a fact of the working memory (vlCompareFacts: same
// concept, same operator as a symbol, equal texts for a text concept and
// equal numbers otherwise) appends
// its conclusions to the working memory, where later rules can use them.
// Then vlDefaultReport becomes the conclusions as plain UTF-8 text: text 635
// and ":" on a line, then one line "name sign value" per displayed
// conclusion, the last added first, the value with vlDefaultPrecision
// decimals (a text concept's value as its text); the empty text when no rule fired. Conclusions without a concept
// count but are not listed. The working memory is back as it was at the end.
void kvRunInference();
