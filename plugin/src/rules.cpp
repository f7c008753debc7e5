// The fast-travel rule.
