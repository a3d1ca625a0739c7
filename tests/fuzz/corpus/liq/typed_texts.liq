{
 "app": "Liquefaction",
 "version": 2,
 "cases": [
  {
   "title": "サンプル",
   "M": "7.5",
   "gwl": "abc",
   "accels": [
    150.0,
    200.0
   ],
   "split_gwl": false,
   "layers": [
    {
     "z": "1.3",
     "N": "3",
     "g": "17.5",
     "Fc": ""
    },
    {
     "z": "",
     "N": "abc",
     "g": "",
     "Fc": "x"
    }
   ],
   "comment": "",
   "comment_print": true
  }
 ]
}