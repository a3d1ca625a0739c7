{
 "app": "Liquefaction",
 "version": 2,
 "cases": [
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0.3,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.3,
     "N": -1,
     "g": 17.5,
     "Fc": 10
    }
   ],
   "comment": "",
   "comment_print": true
  },
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0.3,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.3,
     "N": 3,
     "g": 0,
     "Fc": 10
    }
   ],
   "comment": "",
   "comment_print": true
  },
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0.3,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.3,
     "N": 3,
     "g": 17.5,
     "Fc": 106
    }
   ],
   "comment": "",
   "comment_print": true
  },
  {
   "title": "サンプル",
   "M": 7.5,
   "gwl": 0.3,
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": 1.0,
     "N": 3,
     "g": 17.5,
     "Fc": 10
    },
    {
     "z": 1.0,
     "N": 3,
     "g": 17.5,
     "Fc": 10
    }
   ],
   "comment": "",
   "comment_print": true
  }
 ]
}