this is not json
