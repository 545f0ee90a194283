; Arabic comments use the Arabic semicolon.
؛ (_ 9)
(_ 1) ؛ done
